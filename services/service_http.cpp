#include "service_http.h"

#include "errors.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace {

constexpr int maxRedirects = 5;

enum class Method { Get, Post };

struct Outgoing {
    Method method = Method::Get;
    QUrl url;
    RequestHeader contentType;
    QIODevice *body = nullptr; // random access, owned by the connection
};

bool isSupportedScheme(const QString &scheme) {
    return scheme == "http"_L1 || scheme == "https"_L1;
}

void requireSupportedScheme(const QUrl &url) {
    const QString scheme = url.scheme();
    if (scheme.isEmpty())
        throw PlatformError(
            u"The service address %1 has no scheme such as http://"_s.arg(url.toString()));
    if (!isSupportedScheme(scheme))
        throw PlatformError(
            u"The scheme \"%1\" of %2 is not supported"_s.arg(scheme, url.toString()));
}

// The HTTP client normalises the path of the request line, and in doing so merges a leading "//"
// into "/". A base URL ending in "/" must still reach the server as "//health", so one more slash
// goes in front whenever the client's own normalising then yields exactly the slashes intended.
QUrl keepingLeadingSlashes(const QUrl &url) {
    const QString path = url.path(QUrl::FullyEncoded);
    if (!path.startsWith("//"_L1))
        return url;
    qsizetype slashes = 0;
    while (slashes < path.size() && path.at(slashes) == u'/')
        ++slashes;
    QUrl padded = url;
    padded.setPath(u'/' + path, QUrl::TolerantMode);
    const QByteArray sent = padded.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority
                                             | QUrl::FullyEncoded | QUrl::NormalizePathSegments);
    const bool exact =
        sent.startsWith(QByteArray(slashes, '/')) && !sent.startsWith(QByteArray(slashes + 1, '/'));
    return exact ? padded : url;
}

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The errors the HTTP client reports for a complete answer whose status is 4xx or 5xx; every
// other error means the answer is missing or incomplete.
bool reportsAnswerStatus(QNetworkReply::NetworkError error) {
    switch (error) {
    case QNetworkReply::ProtocolInvalidOperationError:
    case QNetworkReply::AuthenticationRequiredError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
    case QNetworkReply::ContentAccessDenied:
    case QNetworkReply::ContentNotFoundError:
    case QNetworkReply::ContentOperationNotPermittedError:
    case QNetworkReply::ContentConflictError:
    case QNetworkReply::ContentGoneError:
    case QNetworkReply::UnknownContentError:
    case QNetworkReply::InternalServerError:
    case QNetworkReply::OperationNotImplementedError:
    case QNetworkReply::ServiceUnavailableError:
    case QNetworkReply::UnknownServerError:
        return true;
    default:
        return false;
    }
}

std::optional<int> completeStatus(QNetworkReply *reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (!status.isValid() || (error != QNetworkReply::NoError && !reportsAnswerStatus(error)))
        return std::nullopt;
    return status.toInt();
}

// One operation's own HTTP client and with it its own connection, closed when the operation
// ends. Redirects are followed here rather than by the client: the client's own following
// sometimes fails a POST that it sends again after a 307 or 308 on a kept-alive connection.
class OwnConnection {
public:
    OwnConnection()
        : m_manager(new QNetworkAccessManager) {}
    ~OwnConnection() {
        // The last reply finished from within its own signal, so it goes from the event loop.
        m_manager->deleteLater();
    }
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    QNetworkAccessManager *manager() const { return m_manager; }

    // Stops the request in flight; the reply then finishes with an error.
    void abort() {
        m_aborted = true;
        if (m_current)
            m_current->abort();
    }

    // The finished final reply: redirects followed, at most maxRedirects in a row.
    QCoro::Task<QNetworkReply *> send(Outgoing outgoing, bool dropBody) {
        for (int redirects = 0;; ++redirects) {
            requireSupportedScheme(outgoing.url);
            QNetworkReply *reply = start(outgoing);
            if (dropBody) {
                QObject::connect(reply, &QIODevice::readyRead, reply,
                                 [reply] { reply->skip(reply->bytesAvailable()); });
            }
            m_current = reply;
            if (m_aborted)
                reply->abort();
            co_await reply;

            const std::optional<int> status = completeStatus(reply);
            const QByteArray location = reply->rawHeader("Location");
            if (!status || !isRedirect(*status) || location.isEmpty())
                co_return reply;
            if (redirects == maxRedirects) {
                throw PlatformError(
                    u"Too many redirects: more than %1 in a row from %2"_s.arg(maxRedirects)
                        .arg(outgoing.url.toString()));
            }
            outgoing = redirected(std::move(outgoing), *status, location);
            reply->deleteLater();
        }
    }

private:
    QNetworkReply *start(const Outgoing &outgoing) {
        QNetworkRequest request(keepingLeadingSlashes(outgoing.url));
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
        request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
        request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
        if (outgoing.method == Method::Get)
            return m_manager->get(request);
        request.setRawHeader(outgoing.contentType.name, outgoing.contentType.value);
        // With the length known up front the client streams the body instead of buffering it.
        request.setHeader(QNetworkRequest::ContentLengthHeader, outgoing.body->size());
        outgoing.body->reset();
        return m_manager->post(request, outgoing.body);
    }

    // As browsers do: 307 and 308 repeat the request with its body, the others turn a POST into
    // a GET without one. A redirect from https to http is refused.
    static Outgoing redirected(Outgoing outgoing, int status, const QByteArray &location) {
        const QUrl target = outgoing.url.resolved(QUrl::fromEncoded(location));
        if (!target.isValid() || !isSupportedScheme(target.scheme())
            || (outgoing.url.scheme() == "https"_L1 && target.scheme() == "http"_L1)) {
            throw PlatformError(u"Refused to follow a redirect from %1 to %2"_s.arg(
                outgoing.url.toString(), QString::fromLatin1(location)));
        }
        outgoing.url = target;
        if (status != 307 && status != 308)
            outgoing.method = Method::Get;
        return outgoing;
    }

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_current;
    bool m_aborted = false;
};

HttpAnswer completeAnswer(QNetworkReply *reply) {
    const std::optional<int> status = completeStatus(reply);
    if (!status)
        throw PlatformError(reply->errorString());
    return {*status, reply->rawHeader("Content-Type"), reply->readAll()};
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
    Outgoing outgoing{Method::Get, url, {}, nullptr};
    QNetworkReply *reply = co_await connection.send(std::move(outgoing), false);
    co_return completeAnswer(reply);
}

QCoro::Task<HttpAnswer> httpPost(QUrl url, RequestHeader contentType,
                                 std::unique_ptr<QIODevice> body) {
    OwnConnection connection;
    // The client reads the body for as long as any reply of this operation runs.
    body->setParent(connection.manager());
    Outgoing outgoing{Method::Post, url, std::move(contentType), body.release()};
    QNetworkReply *reply = co_await connection.send(std::move(outgoing), false);
    co_return completeAnswer(reply);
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
        Outgoing outgoing{Method::Get, url, {}, nullptr};
        QNetworkReply *reply = co_await connection.send(std::move(outgoing), true);
        co_return completeStatus(reply) == 200;
    } catch (const PlatformError &) {
        co_return false;
    }
}
