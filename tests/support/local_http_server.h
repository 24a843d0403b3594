#pragma once

// LocalHttpServer: a scripted HTTP/1.1 server on 127.0.0.1 for tests that need a real peer.
//
// It listens on a free port as soon as it is constructed and serves from the test's own event
// loop (QTRY_* and awaiting a task both keep it running). Every request is recorded exactly as
// it arrived: the raw request line and header block, the headers in order, and the body bytes
// (a chunked body is kept with its chunk framing). Answers are scripted per path (the target up
// to any '?'): a standing answer set with answer(), or a queue of one-time answers set with
// answerOnce() that is used up first. A path with no script gets 404 "no script for <path>".
//
//     LocalHttpServer server;
//     server.answer("/health", ScriptedResponse::text(200, "ok"));
//     server.answer("/slow", ScriptedResponse::silent());          // accept, read, never answer
//     server.redirectChain("/api/voices", 5, ScriptedResponse::json(200, R"({"voices":[]})"));
//     ApiService::ttsBaseUrl = server.url();
//     ...
//     QCOMPARE(server.requests().first().header("content-type"), "application/json");
//     QTRY_COMPARE(server.openConnections(), 0);
//
// Connections are kept alive between requests unless the client asks to close; openConnections()
// counts those the client has not yet closed, so a test can see connections left behind.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTcpServer>
#include <utility>

class QTcpSocket;

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct RecordedRequest {
    QByteArray method;
    QByteArray target;  // as sent, e.g. "//health" or "/api/voices?x=1"
    QByteArray version; // e.g. "HTTP/1.1"
    QByteArray head;    // request line through the empty line, CR LF included, byte for byte
    HeaderList headers; // names and values as sent (values trimmed), in order
    QByteArray body;    // exactly the bytes that followed the header block
    int connection = 0; // 1-based number of the connection that carried the request

    // The first header of that name, compared without regard to case; empty when absent.
    QByteArray header(const QByteArray &name) const;
    int headerCount(const QByteArray &name) const;
    QByteArray path() const; // target up to any '?'
};

struct ScriptedResponse {
    enum class Kind {
        Answer,          // status line, headers and the whole body
        Silent,          // never answer; the connection stays open until the client leaves
        CloseMidBody,    // announce the whole body but send only bytesBeforeClose of it, then close
        StallMidBody,    // the same, but keep the connection open instead of closing it
        CloseUnanswered, // read the whole request, then close without answering
        ResetMidRequest, // reset the connection once bytesBeforeClose of the body have arrived
        Streamed, // the body is `body` then `streamedBytes` bytes of filler, made as the socket
                  // drains; endless (and delimited by closing) when streamedBytes is negative
        Held,     // send the head of a chunked answer, then the chunks the test hands over with
                  // sendChunk() and endChunks(), on the connection of the latest such answer
    };

    Kind kind = Kind::Answer;
    int status = 200;
    HeaderList headers; // Content-Length is added unless given here, or Transfer-Encoding is
    QByteArray body;
    int delayMs = 0;             // wait this long before answering
    qint64 bytesBeforeClose = 0; // for CloseMidBody, StallMidBody and ResetMidRequest
    qint64 streamedBytes = 0;    // for Streamed

    // A body with an optional Content-Type (none when empty).
    static ScriptedResponse text(int status, const QByteArray &body,
                                 const QByteArray &contentType = {});
    // A body under "application/json".
    static ScriptedResponse json(int status, const QByteArray &body);
    static ScriptedResponse silent();
    static ScriptedResponse redirect(const QByteArray &location, int status = 302);
    static ScriptedResponse truncated(int status, const QByteArray &fullBody, qint64 bytesSent);
    static ScriptedResponse stalled(int status, const QByteArray &fullBody, qint64 bytesSent);
    static ScriptedResponse closeUnanswered();
    static ScriptedResponse resetMidRequest(qint64 bodyBytesFirst);
    // `start` then filler; `fillerBytes` < 0 for an endless body.
    static ScriptedResponse streamed(int status, const QByteArray &contentType,
                                     const QByteArray &start, qint64 fillerBytes);
    // The head of a chunked answer; its body comes from sendChunk().
    static ScriptedResponse held(int status, const QByteArray &contentType);
    ScriptedResponse withHeader(const QByteArray &name, const QByteArray &value) const;
    ScriptedResponse delayed(int ms) const;
};

class LocalHttpServer : public QObject {
    Q_OBJECT
public:
    explicit LocalHttpServer(QObject *parent = nullptr);
    ~LocalHttpServer() override;

    // "http://127.0.0.1:<port>", without a trailing slash.
    QString url() const;
    quint16 port() const;

    void answer(const QByteArray &path, const ScriptedResponse &response);
    void answerOnce(const QByteArray &path, const ScriptedResponse &response);
    // path answers with a redirect to path + "/hop1", that one to path + "/hop2" and so on:
    // `hops` redirects in a row, then `last` at the end of the chain.
    void redirectChain(const QByteArray &path, int hops, const ScriptedResponse &last,
                       int redirectStatus = 302);

    QList<RecordedRequest> requests() const { return m_requests; }
    int acceptedConnections() const { return m_accepted; }
    int openConnections() const { return m_open; }
    // Body bytes of Streamed answers handed to the sockets so far.
    qint64 streamedBodyBytes() const { return m_streamedBodyBytes; }

    // Whether the latest Held answer's connection is still open.
    bool holding() const { return !m_held.isNull(); }
    // One chunk of the latest Held answer, sent at once; false when its connection is gone.
    bool sendChunk(const QByteArray &bytes);
    // The last chunk of the latest Held answer.
    bool endChunks();

signals:
    void requestRecorded(const RecordedRequest &request);

private:
    struct Connection;

    void accept();
    void readFrom(Connection *connection);
    void respond(QTcpSocket *socket, const RecordedRequest &request,
                 const ScriptedResponse &response);
    void stream(QTcpSocket *socket, qint64 fillerBytes);
    // A request whose script resets the connection part way through its body is recorded with
    // what arrived, and the connection is reset; true when that happened.
    bool resetPartway(Connection *connection);
    void record(Connection *connection, RecordedRequest request);
    // The next one-time answer for the path, else its standing answer, else a 404.
    ScriptedResponse takeScript(const QByteArray &path);

    QTcpServer m_server;
    QHash<QByteArray, ScriptedResponse> m_standing;
    QHash<QByteArray, QList<ScriptedResponse>> m_once;
    QList<RecordedRequest> m_requests;
    QList<Connection *> m_connections;
    int m_accepted = 0;
    int m_open = 0;
    qint64 m_streamedBodyBytes = 0;
    QPointer<QTcpSocket> m_held;
};
