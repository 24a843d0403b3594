/*
 * Serves scripted HTTP answers on a loopback port and records the requests it takes. Bytes from a
 * socket collect in its connection's buffer; readFrom cuts requests off the front, records them,
 * picks a script by path and lets respond answer whole, late, in part, as a stream or in chunks
 * that the test sends later. Queued one-time answers for a path are used up in order before the
 * standing one, and a path with neither gets a 404. All of it is driven by socket signals and
 * timers, so a waiting test has to keep the event loop running.
 */
#include "local_http_server.h"

#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <optional>
#include <sys/socket.h>

namespace {

QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// Names compare without regard to case, so a script's own "content-length" also keeps respond from
// adding a second one.
bool hasHeader(const HeaderList &headers, const QByteArray &name) {
    for (const auto &[headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

// The length of a chunked body starting at `from`, framing and trailers included, or nothing
// while it is still incomplete.
std::optional<qsizetype> chunkedLength(const QByteArray &buffer, qsizetype from) {
    // For "5\r\nhello\r\n0\r\n\r\n" the first size line moves `at` to 3, the data and its line end
    // move it to 10, the zero line to 13, and the empty line there ends the body at 15 bytes.
    qsizetype at = from;
    for (;;) {
        const qsizetype lineEnd = buffer.indexOf("\r\n", at);
        if (lineEnd < 0)
            return std::nullopt;
        // Whatever follows a semicolon is a chunk extension and not part of the size. The size
        // itself is hexadecimal, so "1a" means 26 bytes.
        QByteArray sizeText = buffer.mid(at, lineEnd - at);
        if (const qsizetype extension = sizeText.indexOf(';'); extension >= 0)
            sizeText.truncate(extension);
        bool ok = false;
        const qsizetype size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok)
            return buffer.size() - from; // not chunked after all: take what is there
        at = lineEnd + 2;
        if (size == 0) {
            // Trailer lines, if any, then an empty line.
            for (;;) {
                const qsizetype end = buffer.indexOf("\r\n", at);
                if (end < 0)
                    return std::nullopt;
                if (end == at)
                    return end + 2 - from;
                at = end + 2;
            }
        }
        // The two extra bytes are the line end after the data; the chunk is not passed over until
        // they have arrived too.
        if (buffer.size() < at + size + 2)
            return std::nullopt;
        at += size + 2;
    }
}

// The request line and header block at the front of the buffer, and where its body starts.
std::optional<std::pair<RecordedRequest, qsizetype>> takeHead(const QByteArray &buffer) {
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    RecordedRequest request;
    request.head = buffer.left(headEnd + 4);
    // The cut at `headEnd` takes the last header's line end away, so the last line has no "\r"
    // while the others do; hence the check before chopping.
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // value() gives an empty string for a missing part, so a malformed request line is recorded as
    // it came instead of failing on an index.
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    request.version = requestLine.value(2);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].chopped(lines[i].endsWith('\r') ? 1 : 0);
        // Only the first colon divides name from value, so "Host: localhost:8080" keeps its port.
        const qsizetype colon = line.indexOf(':');
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    return std::pair{request, headEnd + 4};
}

// One whole request from the front of the buffer, and how many bytes it took.
std::optional<std::pair<RecordedRequest, qsizetype>> takeRequest(const QByteArray &buffer) {
    // Leaves the buffer alone and parses from the front again each time more bytes arrive; the
    // caller removes the returned length once a request is whole.
    auto head = takeHead(buffer);
    if (!head)
        return std::nullopt;
    auto &[request, bodyStart] = *head;
    qsizetype bodyLength = 0;
    // Chunked framing takes precedence over a Content-Length sent beside it.
    if (request.header("transfer-encoding").toLower().contains("chunked")) {
        const auto length = chunkedLength(buffer, bodyStart);
        if (!length)
            return std::nullopt;
        bodyLength = *length;
    } else {
        // A missing header reads as zero, so a request without a body is complete as soon as its
        // head is.
        bodyLength = request.header("content-length").toLongLong();
        if (buffer.size() < bodyStart + bodyLength)
            return std::nullopt;
    }
    // A chunked body is kept with its framing: "hello" is recorded with its size lines and the
    // closing zero chunk, not as five bytes.
    request.body = buffer.mid(bodyStart, bodyLength);
    return std::pair{request, bodyStart + bodyLength};
}

// Closes the socket so that the peer sees a reset rather than an orderly end.
void resetConnection(QTcpSocket *socket) {
    // Lingering switched on with a time of zero makes the close drop unsent data and send a reset.
    // It must be set before abort(), which gives up the descriptor.
    const linger immediately{1, 0};
    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately,
               sizeof immediately);
    socket->abort();
}

} // namespace

QByteArray RecordedRequest::header(const QByteArray &name) const {
    for (const auto &[headerName, value] : headers) {
        if (headerName.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

// Tells a repeated or empty header from a missing one, which header() cannot: that gives the first
// match, and an empty value for none.
int RecordedRequest::headerCount(const QByteArray &name) const {
    int count = 0;
    for (const auto &[headerName, value] : headers)
        count += headerName.compare(name, Qt::CaseInsensitive) == 0 ? 1 : 0;
    return count;
}

// Scripts are looked up by this, so "/a?x=1" and "/a" share the same answers.
QByteArray RecordedRequest::path() const {
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

ScriptedResponse ScriptedResponse::text(int status, const QByteArray &body,
                                        const QByteArray &contentType) {
    ScriptedResponse response;
    response.status = status;
    response.body = body;
    if (!contentType.isEmpty())
        response.headers.append({"Content-Type", contentType});
    return response;
}

ScriptedResponse ScriptedResponse::json(int status, const QByteArray &body) {
    return text(status, body, "application/json");
}

ScriptedResponse ScriptedResponse::silent() {
    ScriptedResponse response;
    response.kind = Kind::Silent;
    return response;
}

ScriptedResponse ScriptedResponse::redirect(const QByteArray &location, int status) {
    return text(status, {}).withHeader("Location", location);
}

ScriptedResponse ScriptedResponse::truncated(int status, const QByteArray &fullBody,
                                             qint64 bytesSent) {
    ScriptedResponse response = text(status, fullBody);
    // The whole body stays in the response, so respond announces its full length and then sends
    // only the first part: with 400 of 1000 bytes sent, the client is still owed 600 when the
    // connection closes.
    response.kind = Kind::CloseMidBody;
    response.bytesBeforeClose = bytesSent;
    return response;
}

ScriptedResponse ScriptedResponse::stalled(int status, const QByteArray &fullBody,
                                           qint64 bytesSent) {
    ScriptedResponse response = truncated(status, fullBody, bytesSent);
    // As truncated, but the connection stays open unless the request asked to close it, so the
    // client is left waiting for the rest.
    response.kind = Kind::StallMidBody;
    return response;
}

ScriptedResponse ScriptedResponse::closeUnanswered() {
    ScriptedResponse response;
    response.kind = Kind::CloseUnanswered;
    return response;
}

ScriptedResponse ScriptedResponse::resetMidRequest(qint64 bodyBytesFirst) {
    ScriptedResponse response;
    response.kind = Kind::ResetMidRequest;
    // Here the count is of request body bytes received, not of answer bytes sent as in truncated.
    response.bytesBeforeClose = bodyBytesFirst;
    return response;
}

ScriptedResponse ScriptedResponse::streamed(int status, const QByteArray &contentType,
                                            const QByteArray &start, qint64 fillerBytes) {
    ScriptedResponse response = text(status, start, contentType);
    response.kind = Kind::Streamed;
    response.streamedBytes = fillerBytes;
    // A negative count means filler without end. No length can be announced then, so the body ends
    // only with the connection.
    if (fillerBytes >= 0)
        response.headers.append({"Content-Length", QByteArray::number(start.size() + fillerBytes)});
    else
        response.headers.append({QByteArray("Connection"), QByteArray("close")});
    return response;
}

ScriptedResponse ScriptedResponse::held(int status, const QByteArray &contentType) {
    ScriptedResponse response = text(status, {}, contentType);
    response.kind = Kind::Held;
    // Chunked framing lets the head go out now and the body follow piece by piece through
    // sendChunk and endChunks.
    response.headers.append({QByteArray("Transfer-Encoding"), QByteArray("chunked")});
    return response;
}

ScriptedResponse ScriptedResponse::withHeader(const QByteArray &name,
                                              const QByteArray &value) const {
    // Works on a copy, so a script can be varied without changing the one it came from. A name
    // given twice is sent twice.
    ScriptedResponse response = *this;
    response.headers.append({name, value});
    return response;
}

ScriptedResponse ScriptedResponse::delayed(int ms) const {
    ScriptedResponse response = *this;
    // Honoured only where respond sends an ordinary, truncated or stalled answer; streamed and
    // held ones start at once.
    response.delayMs = ms;
    return response;
}

// One accepted client. It is deleted when its socket disconnects or when the server is destroyed,
// so a pointer to it must not be used after anything that can end the connection.
struct LocalHttpServer::Connection {
    QTcpSocket *socket = nullptr;
    QByteArray buffer;
    int number = 0;
    bool silenced = false; // a Silent answer was chosen: read on, answer nothing more
};

LocalHttpServer::LocalHttpServer(QObject *parent)
    : QObject(parent) {
    connect(&m_server, &QTcpServer::newConnection, this, &LocalHttpServer::accept);
    // Port 0 lets the system choose a free port, so servers in parallel test runs do not collide;
    // port() tells which one it was.
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("LocalHttpServer cannot listen: %s", qPrintable(m_server.errorString()));
}

LocalHttpServer::~LocalHttpServer() {
    m_server.close();
    for (Connection *connection : std::as_const(m_connections)) {
        // abort() emits disconnected at once, and the handler from accept would delete the
        // connection and change the list under this loop, so the server's slots are cut off first.
        connection->socket->disconnect(this);
        connection->socket->abort();
        delete connection->socket;
        delete connection;
    }
}

QString LocalHttpServer::url() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

quint16 LocalHttpServer::port() const {
    return m_server.serverPort();
}

void LocalHttpServer::answer(const QByteArray &path, const ScriptedResponse &response) {
    m_standing.insert(path, response);
}

void LocalHttpServer::answerOnce(const QByteArray &path, const ScriptedResponse &response) {
    // Answers queue up: three calls for one path serve its next three requests in that order.
    m_once[path].append(response);
}

void LocalHttpServer::redirectChain(const QByteArray &path, int hops, const ScriptedResponse &last,
                                    int redirectStatus) {
    // With two hops, "/a" redirects to "/a/hop1", that to "/a/hop2", and "/a/hop2" gives the last
    // answer. With no hops the path itself gives it.
    QByteArray from = path;
    for (int hop = 1; hop <= hops; ++hop) {
        const QByteArray to = path + "/hop" + QByteArray::number(hop);
        answer(from, ScriptedResponse::redirect(to, redirectStatus));
        from = to;
    }
    answer(from, last);
}

void LocalHttpServer::accept() {
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *connection = new Connection{socket, {}, ++m_accepted, false};
        m_connections.append(connection);
        ++m_open;
        connect(socket, &QTcpSocket::readyRead, this, [this, connection] { readFrom(connection); });
        connect(socket, &QTcpSocket::disconnected, this, [this, connection] {
            --m_open;
            m_connections.removeOne(connection);
            // The socket is still emitting its signal here, so it is deleted later, from the event
            // loop, while the connection record can go at once.
            connection->socket->deleteLater();
            delete connection;
        });
    }
}

void LocalHttpServer::readFrom(Connection *connection) {
    connection->buffer += connection->socket->readAll();
    // One read may bring several requests or only part of one. Whole ones are answered in turn,
    // and an unfinished rest waits in the buffer for the next read.
    while (!connection->silenced) {
        // Comes before takeRequest, because a reset is due while the request may still be
        // incomplete.
        if (resetPartway(connection))
            return; // the connection is gone
        auto taken = takeRequest(connection->buffer);
        if (!taken)
            return;
        auto &[request, length] = *taken;
        connection->buffer.remove(0, length);
        record(connection, request);
        const ScriptedResponse response = takeScript(request.path());
        if (response.kind == ScriptedResponse::Kind::Silent) {
            connection->silenced = true;
        } else if (response.kind == ScriptedResponse::Kind::CloseUnanswered) {
            connection->silenced = true;
            // Closing may end the connection at once, so not from within its own reading.
            QMetaObject::invokeMethod(connection->socket, &QTcpSocket::disconnectFromHost,
                                      Qt::QueuedConnection);
        } else {
            respond(connection->socket, request, response);
        }
    }
    // Reached only once silenced: what the client still sends is read and thrown away, so it can
    // finish sending without the buffer growing.
    connection->buffer.clear();
}

void LocalHttpServer::record(Connection *connection, RecordedRequest request) {
    request.connection = connection->number;
    // Stored before the signal, so a slot that looks at the recorded requests finds this one among
    // them.
    m_requests.append(request);
    emit requestRecorded(request);
}

bool LocalHttpServer::resetPartway(Connection *connection) {
    auto head = takeHead(connection->buffer);
    if (!head)
        return false;
    auto &[request, bodyStart] = *head;
    const QByteArray path = request.path();
    // Only looks at the next script, since this runs on every read while a request is still
    // arriving; takeScript uses it up once the reset is certain.
    const QList<ScriptedResponse> once = m_once.value(path);
    const ScriptedResponse script = once.isEmpty() ? m_standing.value(path) : once.first();
    // With a count of zero the reset comes as soon as the head is in. A request that ends short of
    // the count is not reset and goes on to respond as an ordinary one.
    if (script.kind != ScriptedResponse::Kind::ResetMidRequest
        || connection->buffer.size() - bodyStart < script.bytesBeforeClose)
        return false;
    takeScript(path);
    request.body = connection->buffer.mid(bodyStart);
    // Recorded before the reset, because the reset deletes the connection that holds the number.
    record(connection, request);
    resetConnection(connection->socket);
    return true;
}

ScriptedResponse LocalHttpServer::takeScript(const QByteArray &path) {
    if (auto once = m_once.find(path); once != m_once.end() && !once->isEmpty())
        return once->takeFirst();
    if (auto standing = m_standing.find(path); standing != m_standing.end())
        return *standing;
    return ScriptedResponse::text(404, "no script for " + path, "text/plain");
}

void LocalHttpServer::respond(QTcpSocket *socket, const RecordedRequest &request,
                              const ScriptedResponse &response) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
                      + reasonPhrase(response.status) + "\r\n";
    for (const auto &[name, value] : std::as_const(response.headers))
        head += name + ": " + value + "\r\n";
    // A streamed answer announces its own length, or none when it ends by closing.
    if (response.kind != ScriptedResponse::Kind::Streamed
        && !hasHeader(response.headers, "Content-Length")
        && !hasHeader(response.headers, "Transfer-Encoding"))
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    head += "\r\n";

    if (response.kind == ScriptedResponse::Kind::Streamed) {
        socket->write(head + response.body);
        stream(socket, response.streamedBytes);
        return;
    }
    if (response.kind == ScriptedResponse::Kind::Held) {
        socket->write(head);
        socket->flush();
        // There is one held answer at a time: a later one takes over as the target of sendChunk
        // and endChunks.
        m_held = socket;
        return;
    }

    const bool truncate = response.kind == ScriptedResponse::Kind::CloseMidBody
                          || response.kind == ScriptedResponse::Kind::StallMidBody;
    const bool close = response.kind == ScriptedResponse::Kind::CloseMidBody
                       || request.header("connection").toLower() == "close";
    // The head always goes out whole; the byte count limits the body alone.
    const QByteArray bytes =
        head + (truncate ? response.body.left(response.bytesBeforeClose) : response.body);
    // The socket may be gone when a delayed answer falls due. The timer is also bound to the
    // socket, so it does not fire after the socket's deletion.
    const QPointer<QTcpSocket> guarded(socket);
    auto send = [guarded, bytes, close] {
        if (!guarded)
            return;
        guarded->write(bytes);
        // The socket sends what was just written before it closes, so the client gets all of these
        // bytes.
        if (close)
            guarded->disconnectFromHost();
    };
    if (response.delayMs > 0)
        QTimer::singleShot(response.delayMs, socket, send);
    else
        send();
}

void LocalHttpServer::stream(QTcpSocket *socket, qint64 fillerBytes) {
    // Keeps about 1 MiB waiting in the socket, however long the body is; each report of written
    // bytes tops it up again.
    constexpr qint64 queuedAtMost = 1 << 20;
    // The lambda is copied into the connection and also called directly below, so the remaining
    // count is shared between the copies. 600 KiB go out as 256, 256 and 88 KiB; a negative count
    // is never lowered and so never reaches zero.
    auto left = std::make_shared<qint64>(fillerBytes);
    const QByteArray filler(256 << 10, ' ');
    auto pump = [this, socket, left, filler] {
        while (*left != 0 && socket->bytesToWrite() < queuedAtMost) {
            const qint64 size = *left < 0 ? filler.size() : std::min<qint64>(*left, filler.size());
            socket->write(filler.constData(), size);
            // Counts filler handed to the socket, which may be more than the client has received;
            // the body's start is not included.
            m_streamedBodyBytes += size;
            if (*left > 0)
                *left -= size;
        }
    };
    connect(socket, &QTcpSocket::bytesWritten, this, pump);
    pump();
}

// Sends one piece of a held answer, its size in hexadecimal: 26 bytes go out after "1a". The piece
// must not be empty, as a chunk of size zero ends the body. False means that no answer is held or
// that its client has left.
bool LocalHttpServer::sendChunk(const QByteArray &bytes) {
    if (!m_held || m_held->state() != QAbstractSocket::ConnectedState)
        return false;
    m_held->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    m_held->flush();
    return true;
}

bool LocalHttpServer::endChunks() {
    if (!m_held || m_held->state() != QAbstractSocket::ConnectedState)
        return false;
    // The zero chunk completes the body but leaves the connection open, so the client can send its
    // next request on it.
    m_held->write("0\r\n\r\n");
    m_held->flush();
    return true;
}
