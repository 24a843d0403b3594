/*
 * Recognises redirect statuses and builds the request that follows one, checking the target before
 * changing anything.
 */
#include "services/outgoing_request.h"

#include "platform/errors.h"

#include <QUrl>

using namespace Qt::StringLiterals;

bool isRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

OutgoingRequest redirected(OutgoingRequest request, long status, const QByteArray &location) {
    const QUrl from = QUrl::fromEncoded(request.url);
    const QUrl target = QUrl::fromEncoded(location);
    // A relative location has an empty scheme and is refused below, so it must be resolved
    // beforehand.
    const bool supported = target.scheme() == "http"_L1 || target.scheme() == "https"_L1;
    const bool downgrade = from.scheme() == "https"_L1 && target.scheme() == "http"_L1;
    if (!target.isValid() || !supported || downgrade) {
        throw PlatformError(u"Refused to follow a redirect from %1 to %2"_s.arg(
            from.toString(), QString::fromUtf8(location)));
    }
    request.url = location;
    // After a POST, 303 leaves a GET without a body; 307 keeps the same body pointer, which needs
    // rewinding before it is read again.
    if (status != 307 && status != 308) {
        request.method = OutgoingRequest::Method::Get;
        request.contentType = {};
        request.body = nullptr;
    }
    return request;
}
