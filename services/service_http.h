#pragma once

#include "own_connection.h"

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

// A complete HTTP answer.
struct HttpAnswer {
    int status = 0;
    QByteArray contentType; // the Content-Type header's value, empty when absent
    QByteArray body;        // read whole, unless it went to a file
    QString savedPath;      // the file a 200 body was saved to, if it was
};

// The request URL for an operation: the base URL followed directly by the path, parsed as a URI
// reference. Throws FormatError when it does not parse.
QUrl serviceUrl(const QString &baseUrl, const QString &path);

// Each request goes out on a connection of its own (see OwnConnection). These throw
// PlatformError when no complete answer arrives (no connection, an unsupported scheme, too many
// redirects, a connection closed early); any status is an answer.
QCoro::Task<HttpAnswer> httpGet(QUrl url);
// The body is sent with an exact Content-Length and read as the request goes out.
QCoro::Task<HttpAnswer> httpPost(QUrl url, RequestHeader contentType,
                                 std::unique_ptr<QIODevice> body);
// As httpPost, but the body of a 200 answer is saved to the file that `target` names (asked when
// that answer begins) rather than read into memory; see AnswerFile.
QCoro::Task<HttpAnswer> httpPostSavingOk(QUrl url, RequestHeader contentType,
                                         std::unique_ptr<QIODevice> body,
                                         std::function<QString()> target);

// Whether a GET of url is answered with status 200 within the limit, counted from now and
// covering connecting, sending and the whole body (which is dropped unread). Never throws; at the
// limit the request is aborted so that no connection stays open behind it.
QCoro::Task<bool> answersOkWithin(QUrl url, std::chrono::milliseconds limit);
