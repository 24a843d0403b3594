#pragma once

#include "raw_http.h"

#include <QList>
#include <QObject>
#include <chrono>

class QEventLoop;
class QTcpSocket;

// Many requests over many connections at once, as a flood from this machine would come: each
// connection sends one request and reads its answer until the service closes it, and the next
// request starts as soon as a connection ends.
class RequestFlood {
public:
    RequestFlood(quint16 port, QList<QByteArray> requests, int connectionsAtOnce);

    // Runs the whole flood in a nested event loop; the answers in the order of the requests,
    // status 0 for a request that got none within `limit`.
    QList<RawAnswer> run(std::chrono::milliseconds limit);

private:
    void startNext();
    void ended(QTcpSocket *socket, qsizetype index, const QByteArray &received);

    quint16 m_port;
    QList<QByteArray> m_requests;
    int m_connectionsAtOnce;
    qsizetype m_next = 0;
    qsizetype m_ended = 0;
    QList<RawAnswer> m_answers;
    // Owns the sockets and ends their connections with the flood.
    QObject m_sockets;
    QEventLoop *m_loop = nullptr;
};
