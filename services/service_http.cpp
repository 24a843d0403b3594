#include "service_http.h"

#include "answer_file.h"
#include "errors.h"

#include <QNetworkReply>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

PlatformError cutOff(QNetworkReply *reply) {
    return PlatformError(u"The answer from %1 was cut off"_s.arg(reply->url().toString()));
}

HttpAnswer completeAnswer(QNetworkReply *reply, qint64 bodyBytesElsewhere = 0) {
    const std::optional<int> status = completeStatus(reply);
    if (!status)
        throw PlatformError(reply->errorString());
    HttpAnswer answer{*status, reply->rawHeader("Content-Type"), reply->readAll(), {}};
    if (bodyCutOff(reply, bodyBytesElsewhere + answer.body.size()))
        throw cutOff(reply);
    return answer;
}

} // namespace

QUrl serviceUrl(const QString &baseUrl, const QString &path) {
    const QString text = baseUrl + path;
    const QUrl url(text);
    if (!url.isValid())
        throw FormatError(
            u"The service address \"%1\" is not a valid URL: %2"_s.arg(text, url.errorString()));
    return url;
}

QCoro::Task<HttpAnswer> httpGet(QUrl url) {
    OwnConnection connection;
    Outgoing outgoing{Outgoing::Method::Get, url, {}, nullptr};
    QNetworkReply *reply = co_await connection.send(std::move(outgoing));
    co_return completeAnswer(reply);
}

QCoro::Task<HttpAnswer> httpPost(QUrl url, RequestHeader contentType,
                                 std::unique_ptr<QIODevice> body) {
    OwnConnection connection;
    body->setParent(connection.manager());
    Outgoing outgoing{Outgoing::Method::Post, url, std::move(contentType), body.release()};
    QNetworkReply *reply = co_await connection.send(std::move(outgoing));
    co_return completeAnswer(reply);
}

QCoro::Task<HttpAnswer> httpPostSavingOk(QUrl url, RequestHeader contentType,
                                         std::unique_ptr<QIODevice> body,
                                         std::function<QString()> target) {
    OwnConnection connection;
    AnswerFile file(std::move(target));
    body->setParent(connection.manager());
    Outgoing outgoing{Outgoing::Method::Post, url, std::move(contentType), body.release()};
    std::function<void(QNetworkReply *)> watch = [&file](QNetworkReply *reply) {
        file.watch(reply);
    };
    QNetworkReply *reply = co_await connection.send(std::move(outgoing), std::move(watch));
    const QString saved = file.finish(reply);
    HttpAnswer answer = completeAnswer(reply, file.bytesSaved());
    answer.savedPath = saved;
    co_return answer;
}

QCoro::Task<bool> answersOkWithin(QUrl url, std::chrono::milliseconds limit) {
    OwnConnection connection;
    QTimer deadline;
    deadline.setSingleShot(true);
    // A coarse timer may fire up to 5% early, which would cut a probe short.
    deadline.setTimerType(Qt::PreciseTimer);
    QObject::connect(&deadline, &QTimer::timeout, [&connection] { connection.abort(); });
    deadline.start(limit);
    try {
        Outgoing outgoing{Outgoing::Method::Get, url, {}, nullptr};
        // The body is not needed; dropping it as it arrives keeps a large one out of memory. It is
        // still counted, as only a complete answer counts.
        auto dropped = std::make_shared<qint64>(0);
        std::function<void(QNetworkReply *)> watch = [dropped](QNetworkReply *reply) {
            *dropped = 0;
            QObject::connect(reply, &QIODevice::readyRead, reply, [reply, dropped] {
                *dropped += reply->skip(reply->bytesAvailable());
            });
        };
        QNetworkReply *reply = co_await connection.send(std::move(outgoing), std::move(watch));
        *dropped += reply->skip(reply->bytesAvailable());
        co_return completeStatus(reply) == 200 && !bodyCutOff(reply, *dropped);
    } catch (const PlatformError &) {
        co_return false;
    }
}
