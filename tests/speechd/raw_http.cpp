/*
 * Sends test requests in two ways: rawRequest goes through Qt's HTTP client, while exchangeRaw
 * writes given bytes to a socket and passes what comes back to parseAnswer after each read until
 * an answer is whole, the connection closes or time runs out. In both, status 0 means that no
 * usable answer came.
 */
#include "raw_http.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpSocket>
#include <QUrl>

using namespace Qt::StringLiterals;

RawAnswer rawRequest(const QString &url, const QByteArray &method, const QByteArray &contentType,
                     const QByteArray &body) {
    QNetworkAccessManager manager;
    QNetworkRequest request{QUrl(url)};
    if (!contentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    RawAnswer answer;
    // Without an HTTP answer the attribute is invalid and toInt() gives 0.
    answer.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    answer.contentType = reply->rawHeader("Content-Type");
    answer.body = reply->readAll();
    reply->deleteLater();
    return answer;
}

bool isErrorBody(const QByteArray &body) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    const QJsonObject object = document.object();
    const QString message = object.value(u"error"_s).toString();
    // The message must have more than 10 characters, so "Too short." with exactly 10 is rejected
    // although it ends with a full stop.
    return document.isObject() && object.size() == 1 && message.size() > 10
           && message.endsWith(u'.');
}

bool isErrorBody(const RawAnswer &answer) {
    return answer.contentType == "application/json; charset=utf-8" && isErrorBody(answer.body);
}

RawAnswer parseAnswer(const QByteArray &received, bool connectionClosed) {
    const qsizetype headEnd = received.indexOf("\r\n\r\n");
    if (headEnd < 0 || !received.startsWith("HTTP/1."))
        return {};
    // Splitting at '\n' leaves a '\r' on the lines, which trimmed() removes from the header
    // values.
    const QList<QByteArray> lines = received.left(headEnd).split('\n');
    RawAnswer answer;
    std::optional<qsizetype> length;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-type")
            answer.contentType = value;
        else if (name == "content-length")
            length = value.toLongLong();
    }
    answer.body = received.mid(headEnd + 4);
    // With a Content-Length of 5 and 3 bytes received the answer stays incomplete even after a
    // close. Without a length only the close marks the end. Transfer-Encoding is not interpreted,
    // so a chunked body keeps its framing.
    if (length ? answer.body.size() < *length : !connectionClosed)
        return {};
    if (length)
        answer.body.truncate(*length);
    const QList<QByteArray> statusLine = lines.first().split(' ');
    answer.status = statusLine.size() > 1 ? statusLine[1].toInt() : 0;
    return answer;
}

RawAnswer exchangeRaw(quint16 port, const QByteArray &request, std::chrono::milliseconds limit) {
    // One deadline covers connecting, writing and reading together.
    const QDeadlineTimer deadline(limit);
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return {};
    // Writing in pieces gives the loop a chance to notice an early answer or close between them; a
    // single large write would not.
    constexpr qsizetype chunkBytes = 64 * 1024;
    for (qsizetype sent = 0; sent < request.size() && !deadline.hasExpired();) {
        const qint64 written = socket.write(request.mid(sent, chunkBytes));
        if (written <= 0)
            break;
        sent += written;
        // No event loop runs here, so the bytes leave the socket's buffer only while this waits.
        while (socket.bytesToWrite() > 0 && socket.state() == QAbstractSocket::ConnectedState
               && !deadline.hasExpired())
            socket.waitForBytesWritten(int(deadline.remainingTime()));
        if (socket.bytesAvailable() > 0 || socket.state() != QAbstractSocket::ConnectedState)
            break; // answered or closed before the request was whole
    }
    QByteArray received;
    for (;;) {
        // A connection reset by the service closes the socket, dropping what it had read.
        if (socket.isOpen())
            received += socket.readAll();
        const bool closed = socket.state() != QAbstractSocket::ConnectedState;
        const RawAnswer answer = parseAnswer(received, closed);
        if (answer.status != 0 || closed || deadline.hasExpired())
            return answer;
        // The minimum of 1 keeps -1, which Qt takes as no time limit, from being passed.
        socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 1)));
    }
}

QByteArray rawRequestBytes(const QByteArray &method, const QByteArray &path,
                           const QByteArray &contentType, const QByteArray &body) {
    QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n";
    if (!contentType.isEmpty())
        head += "Content-Type: " + contentType + "\r\n";
    // An empty POST still announces length 0; for other methods a body is appended without a
    // length.
    if (method == "POST")
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    return head + "\r\n" + body;
}
