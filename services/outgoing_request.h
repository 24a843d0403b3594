#pragma once

#include <QByteArray>
#include <QIODevice>

struct RequestHeader {
    QByteArray name;
    QByteArray value;
};

// One request as it goes out; a redirect may change its URL and turn a POST into a GET.
struct OutgoingRequest {
    enum class Method { Get, Post };
    Method method = Method::Get;
    QByteArray url;            // fully encoded, as the HTTP client takes it
    RequestHeader contentType; // POST only
    QByteArray accept;         // the Accept header's value; none when empty
    QIODevice *body = nullptr; // POST only, random access, not owned
};

// Whether an answer with this status sends the request elsewhere.
bool isRedirect(long status);

// The request that follows a redirect to `location` (an absolute URL), as browsers do it: 307
// and 308 repeat the request with its body, the others turn a POST into a GET without one.
// Throws PlatformError for a target that is not http or https, and for a step from https down to
// http.
OutgoingRequest redirected(OutgoingRequest request, long status, const QByteArray &location);
