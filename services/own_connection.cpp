#include "own_connection.h"

#include "errors.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

using namespace Qt::StringLiterals;

namespace {

constexpr int maxRedirects = 5;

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

// As browsers do: 307 and 308 repeat the request with its body, the others turn a POST into a
// GET without one. A redirect from https to http is refused.
Outgoing redirected(Outgoing outgoing, int status, const QByteArray &location) {
    const QUrl target = outgoing.url.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || !isSupportedScheme(target.scheme())
        || (outgoing.url.scheme() == "https"_L1 && target.scheme() == "http"_L1)) {
        throw PlatformError(u"Refused to follow a redirect from %1 to %2"_s.arg(
            outgoing.url.toString(), QString::fromLatin1(location)));
    }
    outgoing.url = target;
    if (status != 307 && status != 308)
        outgoing.method = Outgoing::Method::Get;
    return outgoing;
}

} // namespace

OwnConnection::OwnConnection()
    : m_manager(new QNetworkAccessManager) {
}

OwnConnection::~OwnConnection() {
    // The last reply finished from within its own signal, so it goes from the event loop.
    m_manager->deleteLater();
}

void OwnConnection::abort() {
    m_aborted = true;
    if (m_current)
        m_current->abort();
}

QCoro::Task<QNetworkReply *> OwnConnection::send(Outgoing outgoing,
                                                 std::function<void(QNetworkReply *)> watch) {
    for (int redirects = 0;; ++redirects) {
        requireSupportedScheme(outgoing.url);
        QNetworkReply *reply = start(outgoing);
        if (watch)
            watch(reply);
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

QNetworkReply *OwnConnection::start(const Outgoing &outgoing) {
    QNetworkRequest request(keepingLeadingSlashes(outgoing.url));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    if (outgoing.method == Outgoing::Method::Get)
        return m_manager->get(request);
    request.setRawHeader(outgoing.contentType.name, outgoing.contentType.value);
    // With the length known up front the client streams the body instead of buffering it.
    request.setHeader(QNetworkRequest::ContentLengthHeader, outgoing.body->size());
    outgoing.body->reset();
    return m_manager->post(request, outgoing.body);
}

std::optional<int> completeStatus(QNetworkReply *reply) {
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    if (!status.isValid() || (error != QNetworkReply::NoError && !reportsAnswerStatus(error)))
        return std::nullopt;
    return status.toInt();
}

bool bodyCutOff(QNetworkReply *reply, qint64 bodyBytes) {
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    if (status == 204 || status == 304 || (!encoding.isEmpty() && encoding != "identity"))
        return false;
    bool known = false;
    const qint64 announced = reply->rawHeader("Content-Length").trimmed().toLongLong(&known);
    return known && bodyBytes < announced;
}
