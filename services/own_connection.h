#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QPointer>
#include <QUrl>
#include <functional>
#include <optional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

struct RequestHeader {
    QByteArray name;
    QByteArray value;
};

// One request as it goes out; a redirect may change its URL and turn a POST into a GET.
struct Outgoing {
    enum class Method { Get, Post };
    Method method = Method::Get;
    QUrl url;
    RequestHeader contentType; // POST only
    QIODevice *body = nullptr; // POST only: random access, owned by the connection's manager
};

// One operation's own HTTP client and with it its own connection, closed when the operation
// ends. No cookies are stored or sent. Redirects are followed here rather than by the client,
// whose own following sometimes fails a POST that it sends again after a 307 or 308 on a
// kept-alive connection.
class OwnConnection {
public:
    OwnConnection();
    ~OwnConnection();
    OwnConnection(const OwnConnection &) = delete;
    OwnConnection &operator=(const OwnConnection &) = delete;

    // The parent for a request body, so that it lives as long as any reply that reads it.
    QNetworkAccessManager *manager() const { return m_manager; }

    // Stops the request in flight; its reply then finishes with an error.
    void abort();

    // The finished final reply, after at most 5 redirects in a row. `watch` is shown each reply
    // as it starts. Throws PlatformError for an unsupported scheme, too many redirects or a
    // redirect that cannot be followed.
    QCoro::Task<QNetworkReply *> send(Outgoing outgoing,
                                      std::function<void(QNetworkReply *)> watch = {});

private:
    QNetworkReply *start(const Outgoing &outgoing);

    QNetworkAccessManager *m_manager;
    QPointer<QNetworkReply> m_current;
    bool m_aborted = false;
};

// The status of a reply that carries a complete answer; nothing when the answer is missing or
// incomplete (no connection, aborted, cut off).
std::optional<int> completeStatus(QNetworkReply *reply);

// Whether a finished reply got fewer body bytes than its Content-Length announced. The HTTP
// client sometimes takes a connection closed early for the end of the body and reports no error,
// so whoever consumed the body counts it and asks here. A content-encoded body cannot be checked
// this way, as the announced length is that of the encoded bytes.
bool bodyCutOff(QNetworkReply *reply, qint64 bodyBytes);
