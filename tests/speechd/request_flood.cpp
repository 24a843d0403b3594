/*
 * Drives all connections from one thread's event loop. run() opens the first sockets, and each one
 * that ends stores its answer and starts the next request, until all have ended or the time is up.
 * Answers are stored by request index, so the order in which connections end does not matter. The
 * counters are not reset, so an object serves one run.
 */
#include "request_flood.h"

#include <QEventLoop>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <memory>

// The size comes from m_requests, declared before m_answers, because the parameter has been moved
// from by then.
RequestFlood::RequestFlood(quint16 port, QList<QByteArray> requests, int connectionsAtOnce)
    : m_port(port)
    , m_requests(std::move(requests))
    , m_connectionsAtOnce(connectionsAtOnce)
    , m_answers(m_requests.size()) {
}

QList<RawAnswer> RequestFlood::run(std::chrono::milliseconds limit) {
    QEventLoop loop;
    m_loop = &loop;
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    for (int i = 0; i < m_connectionsAtOnce; ++i)
        startNext();
    // With no requests nothing would ever call quit(), and the loop would wait out the whole
    // limit.
    if (m_ended < m_requests.size())
        loop.exec();
    m_loop = nullptr;
    // Disconnected first, since abort() can emit disconnected, which would record an answer and
    // start another request.
    for (QTcpSocket *socket : m_sockets.findChildren<QTcpSocket *>()) {
        socket->disconnect(&m_sockets);
        socket->abort();
    }
    return m_answers;
}

void RequestFlood::startNext() {
    if (m_next >= m_requests.size())
        return;
    const qsizetype index = m_next++;
    auto *socket = new QTcpSocket(&m_sockets);
    auto received = std::make_shared<QByteArray>();
    QObject::connect(socket, &QTcpSocket::connected, socket,
                     [socket, request = m_requests[index]] { socket->write(request); });
    QObject::connect(socket, &QTcpSocket::readyRead, socket,
                     [socket, received] { *received += socket->readAll(); });
    // Closed by the service after its answer, or refused or reset: either way this one ends.
    QObject::connect(socket, &QTcpSocket::disconnected, &m_sockets,
                     [this, socket, index, received] { ended(socket, index, *received); });
    // A close by the peer is followed by disconnected, which does the counting; a refused
    // connection never emits that signal, so it is counted here.
    QObject::connect(socket, &QTcpSocket::errorOccurred, &m_sockets,
                     [this, socket, index, received](QAbstractSocket::SocketError error) {
                         if (error != QAbstractSocket::RemoteHostClosedError)
                             ended(socket, index, *received);
                     });
    socket->connectToHost(QHostAddress::LocalHost, m_port);
}

void RequestFlood::ended(QTcpSocket *socket, qsizetype index, const QByteArray &received) {
    // A reset can raise both signals; cutting them here keeps a request from being counted twice.
    socket->disconnect(&m_sockets);
    m_answers[index] = parseAnswer(received + socket->readAll(), true);
    // Not deleted directly, as this runs inside one of the socket's own signals.
    socket->deleteLater();
    if (++m_ended == m_requests.size()) {
        if (m_loop)
            m_loop->quit();
    } else {
        startNext();
    }
}
