#pragma once

#include "services/outgoing_request.h"

#include <QByteArray>
#include <QCoroTask>
#include <QIODevice>
#include <QString>
#include <QUrl>
#include <chrono>
#include <functional>
#include <memory>

class AnswerLines;
class CancelToken;

// A complete HTTP answer.
struct HttpAnswer {
    int status = 0;
    QByteArray contentType; // the Content-Type header's value, empty when absent
    QByteArray body;        // in memory, up to its limit, unless it went to a file
    bool bodyCut = false;   // the body of a non-200 answer went past its limit and was cut there
    QString savedPath;      // the file a 200 body was saved to, if it was
    bool streamed = false;  // the 200 body came as newline-delimited JSON and went to the lines
};

// How much of an answer is held in memory: a 200 body (JSON) past its limit is refused, the
// body of any other status (an error text meant for a person) is cut at its limit.
inline constexpr qint64 okBodyLimit = 1 << 20;
inline constexpr qint64 errorBodyLimit = 64 << 10;

// The request URL for an operation: the base URL followed directly by the path, parsed as a URI
// reference. Throws FormatError when it does not parse.
QUrl serviceUrl(const QString &baseUrl, const QString &path);

// Each operation uses a connection of its own, never sends a request twice, and follows at most
// 5 redirects in a row (307 and 308 repeat a POST with its body, the others turn it into a GET;
// https to http is refused). These throw PlatformError when no complete answer arrives (no
// connection, an unsupported scheme, too many redirects, an answer cut short, a 200 body past its
// limit); any status is an answer.
QCoro::Task<HttpAnswer> httpGet(QUrl url);
// The body is sent with an exact Content-Length and read as the request goes out.
QCoro::Task<HttpAnswer> httpPost(QUrl url, RequestHeader contentType,
                                 std::unique_ptr<QIODevice> body);
// As httpPost, but the body of a 200 answer is saved to the file that `target` names (asked when
// that body begins), bounded only by the disk; see AnswerFile.
QCoro::Task<HttpAnswer> httpPostSavingOk(QUrl url, RequestHeader contentType,
                                         std::unique_ptr<QIODevice> body,
                                         std::function<QString()> target);

// How a streamed POST reports its upload and how its caller stops it.
struct TransferWatch {
    // Bytes of the request body sent so far, of its whole size; must not throw.
    std::function<void(qint64 sent, qint64 total)> uploaded;
    std::shared_ptr<CancelToken> cancel;
};

// As httpPost, with an Accept header. A 200 answer of newline-delimited JSON goes to `lines` as
// it arrives, each line bounded by okBodyLimit rather than the whole body; any other 200 body is
// kept as httpPost keeps it. Once cancelled, the connection is closed at once and
// OperationCancelled is thrown.
QCoro::Task<HttpAnswer> httpPostStreaming(QUrl url, RequestHeader contentType, QByteArray accept,
                                          std::unique_ptr<QIODevice> body, AnswerLines &lines,
                                          TransferWatch watch);

// Whether a GET of url is answered with status 200 within the limit, counted from now and
// covering connecting, sending and the whole body (which is dropped unread). Never throws; at the
// limit the request is stopped so that no connection stays open behind it.
QCoro::Task<bool> answersOkWithin(QUrl url, std::chrono::milliseconds limit);
