#pragma once

#include <QObject>
#include <QTcpServer>

class QTcpSocket;

// The benchmarks' service on 127.0.0.1, run in a process of its own so that it neither competes
// with the measured client for its event loop nor counts towards its memory. Request bodies are
// read and dropped as they arrive; "/api/transcribe" answers a small JSON object and
// "/api/synthesize" a body of the given size, produced as the socket drains. Each answer closes
// its connection.
class SinkServer : public QObject {
    Q_OBJECT
public:
    explicit SinkServer(qint64 synthesizeBytes, QObject *parent = nullptr);
    quint16 port() const { return m_server.serverPort(); }

private:
    struct Exchange;

    void accept();
    void read(Exchange *exchange);
    void answer(Exchange *exchange);
    void sendMore(Exchange *exchange);

    QTcpServer m_server;
    qint64 m_synthesizeBytes;
};
