#pragma once

#include <QByteArray>
#include <QString>
#include <chrono>

// One request through Qt's HTTP client, for what ApiService never sends (other methods and
// paths, broken bodies).
struct RawAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

RawAnswer rawRequest(const QString &url, const QByteArray &method,
                     const QByteArray &contentType = {}, const QByteArray &body = {});

// Bytes written as they are on a new connection to 127.0.0.1:`port`, for what no HTTP client
// sends (lying lengths, huge heads). Writing stops early when the service answers or closes
// first; then one answer is read, for at most `limit`. Status 0 when no whole answer came.
RawAnswer exchangeRaw(quint16 port, const QByteArray &request, std::chrono::milliseconds limit);
// The request head and body of a plain request that asks the service to close after answering.
QByteArray rawRequestBytes(const QByteArray &method, const QByteArray &path,
                           const QByteArray &contentType = {}, const QByteArray &body = {});
// One answer read from the bytes a connection received; status 0 while it is incomplete.
RawAnswer parseAnswer(const QByteArray &received, bool connectionClosed);

// Whether `answer` is the service's error shape: JSON {"error": "<sentence>"} in UTF-8.
bool isErrorBody(const RawAnswer &answer);
bool isErrorBody(const QByteArray &body);
