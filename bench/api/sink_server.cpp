/*
 * A small HTTP server that discards request bodies and sends prepared answers. Each connection has
 * an Exchange: read() collects the head and counts down the body, then answer() replies. A
 * synthesis body is not queued at once; sendMore() tops it up whenever the socket reports written
 * bytes. The connection is closed after its answer, which also frees the Exchange.
 */
#include "sink_server.h"

#include <QTcpSocket>

namespace {
constexpr qint64 chunkSize = 1 << 20;
// Upper mark for unsent bytes: filling stops at 4 MiB, so a large answer does not pile up in
// memory.
constexpr qint64 maxQueued = 4 * chunkSize;
} // namespace

struct SinkServer::Exchange {
    QTcpSocket *socket = nullptr;
    QByteArray head;
    bool headDone = false;
    qint64 bodyLeft = 0;
    qint64 answerLeft = 0; // bytes of a synthesis answer still to queue
    QByteArray chunk;
};

SinkServer::SinkServer(qint64 synthesizeBytes, QObject *parent)
    : QObject(parent)
    , m_synthesizeBytes(synthesizeBytes) {
    connect(&m_server, &QTcpServer::newConnection, this, &SinkServer::accept);
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        qFatal("cannot listen: %s", qPrintable(m_server.errorString()));
}

void SinkServer::accept() {
    // One newConnection signal may stand for several waiting connections, so all of them are
    // taken.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *exchange = new Exchange{socket, {}, false, 0, 0, {}};
        connect(socket, &QTcpSocket::readyRead, this, [this, exchange] { read(exchange); });
        connect(socket, &QTcpSocket::bytesWritten, this, [this, exchange] { sendMore(exchange); });
        connect(socket, &QTcpSocket::disconnected, this, [exchange] {
            // The socket is still emitting disconnected, so its deletion is put off to the event
            // loop.
            exchange->socket->deleteLater();
            delete exchange;
        });
    }
}

void SinkServer::read(Exchange *exchange) {
    QTcpSocket *socket = exchange->socket;
    if (!exchange->headDone) {
        exchange->head += socket->readAll();
        const qsizetype end = exchange->head.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        // Keeps the line break after the last header, so the search for the end of a value
        // succeeds there too. Lower case makes header names match in any spelling.
        const QByteArray head = exchange->head.left(end + 2).toLower();
        const qsizetype lengthAt = head.indexOf("\r\ncontent-length:");
        // 17 is the length of the searched text, with its leading line break. Without the header
        // the body counts as empty.
        const qint64 length =
            lengthAt < 0
                ? 0
                : head.mid(lengthAt + 17, head.indexOf("\r\n", lengthAt + 2) - lengthAt - 17)
                      .trimmed()
                      .toLongLong();
        exchange->headDone = true;
        // Body bytes may have come along with the head. With 300 bytes read, the blank line at 196
        // and a length of 1000, 100 are already here and 900 are left.
        exchange->bodyLeft = length - (exchange->head.size() - end - 4);
        if (head.contains("\r\nexpect: 100-continue"))
            socket->write("HTTP/1.1 100 Continue\r\n\r\n");
    } else {
        char scratch[chunkSize / 4];
        for (qint64 read; (read = socket->read(scratch, sizeof scratch)) > 0;)
            exchange->bodyLeft -= read;
    }
    if (exchange->bodyLeft <= 0 && exchange->answerLeft == 0 && exchange->headDone)
        answer(exchange);
}

void SinkServer::answer(Exchange *exchange) {
    exchange->headDone = false; // nothing more is read from this connection
    // Bytes that still arrive must not start a second answer.
    disconnect(exchange->socket, &QTcpSocket::readyRead, this, nullptr);
    if (exchange->head.startsWith("POST /api/synthesize")) {
        exchange->socket->write(
            "HTTP/1.1 200 OK\r\nContent-Type: audio/wav\r\nConnection: close\r\n"
            "Content-Length: "
            + QByteArray::number(m_synthesizeBytes) + "\r\n\r\n");
        exchange->answerLeft = m_synthesizeBytes;
        exchange->chunk = QByteArray(chunkSize, 'a');
        for (qint64 i = 0; i < chunkSize; ++i)
            exchange->chunk[i] = char((i * 131) >> 3);
        sendMore(exchange);
        return;
    }
    const QByteArray body = R"({"text":"ok"})";
    exchange->socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: "
                            "close\r\nContent-Length: "
                            + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Closes only after the queued bytes have been written.
    exchange->socket->disconnectFromHost();
}

void SinkServer::sendMore(Exchange *exchange) {
    // Also reached when an interim "100 Continue" has been written. Without this return the check
    // at the end would close the connection before its answer.
    if (exchange->answerLeft == 0)
        return;
    while (exchange->answerLeft > 0 && exchange->socket->bytesToWrite() < maxQueued) {
        // The last piece may be shorter than a chunk. An answer of 2.5 MiB goes out as 1, 1 and
        // 0.5 MiB.
        const qint64 size = std::min(exchange->answerLeft, chunkSize);
        exchange->socket->write(exchange->chunk.constData(), size);
        exchange->answerLeft -= size;
    }
    if (exchange->answerLeft == 0)
        exchange->socket->disconnectFromHost();
}
