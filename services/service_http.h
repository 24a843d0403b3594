#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QString>
#include <QUrl>
#include <chrono>
#include <memory>

// A complete HTTP answer, read whole.
struct HttpAnswer {
    int status = 0;
    QByteArray contentType; // the Content-Type header's value, empty when absent
    QByteArray body;
};

struct RequestHeader {
    QByteArray name;
    QByteArray value;
};

// The request URL for an operation: the base URL followed directly by the path, parsed as a URI
// reference. Throws FormatError when it does not parse.
QUrl serviceUrl(const QString &baseUrl, const QString &path);

// Every request goes out on a connection of its own that is closed once the answer has been
// read; redirects are followed, at most 5 in a row; no cookies are stored or sent. These throw
// PlatformError when no complete answer arrives (no connection, an unsupported scheme, too many
// redirects, a connection closed early); any status is an answer.
QCoro::Task<HttpAnswer> httpGet(QUrl url);
// The body is sent with an exact Content-Length; it is read as the request goes out.
QCoro::Task<HttpAnswer> httpPost(QUrl url, RequestHeader contentType,
                                 std::unique_ptr<QIODevice> body);

// Whether a GET of url is answered with status 200 within the limit, counted from now and
// covering connecting, sending and the whole body (which is dropped unread). Never throws; at the
// limit the request is aborted so that no connection stays open behind it.
QCoro::Task<bool> answersOkWithin(QUrl url, std::chrono::milliseconds limit);
