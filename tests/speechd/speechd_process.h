#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>

// The real orvalin-speechd, started on a free loopback port for one test and stopped with it.
class SpeechdProcess {
public:
    // On `port`, or on a port of its own choosing when it is 0; or on `listeningSocket` (whose
    // port is `port`) handed over as systemd's socket activation does.
    explicit SpeechdProcess(quint16 port = 0);
    SpeechdProcess(int listeningSocket, quint16 port);
    ~SpeechdProcess();
    SpeechdProcess(const SpeechdProcess &) = delete;
    SpeechdProcess &operator=(const SpeechdProcess &) = delete;

    // "http://127.0.0.1:PORT"; empty when the service did not start.
    QString url() const { return m_url; }
    quint16 port() const { return m_port; }
    // Points both of the application's service base URLs at this service.
    void serveTheApp() const;
    // Ends the service at once, as a crash does: nothing is finished or closed in order.
    void kill();
    // Stops the service where it is (returning once every thread of it has stopped) and lets it
    // go on: meanwhile the system still accepts connections for it, but nothing answers them.
    void freeze();
    void thaw();
    // Everything the service wrote to stderr so far (its request log).
    QByteArray log();
    // The service's resident memory now and at its peak, from /proc.
    qint64 residentKiB() const { return statusField("VmRSS:"); }
    qint64 peakResidentKiB() const { return statusField("VmHWM:"); }
    // Clears the peak so that a later reading covers only what follows.
    void resetPeak() const;
    // Waits until the service uses no processor time (its workers have finished, including
    // loading a fresh decoder after a transcription); false after 60 s.
    bool waitUntilIdle() const;

private:
    bool waitForLogLine(const QString &pattern);
    qint64 statusField(const QByteArray &name) const;
    qint64 processorTicks() const;
    bool allThreadsStopped() const;

    QProcess m_process;
    QByteArray m_log;
    QString m_url;
    quint16 m_port = 0;
};
