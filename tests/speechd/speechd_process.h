#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

// AddressSanitizer holds freed memory back in quarantine, so there resident memory says nothing
// about what the service keeps.
// Under AddressSanitizer the service also runs several times slower (loading the model takes
// seconds), so its timings say nothing of what a user waits.
#ifdef __SANITIZE_ADDRESS__
inline constexpr bool residentMemoryMeasurable = false;
inline constexpr bool timingMeasurable = false;
#else
inline constexpr bool residentMemoryMeasurable = true;
inline constexpr bool timingMeasurable = true;
#endif

// The real orvalin-speechd, started on a free loopback port for one test and stopped with it.
class SpeechdProcess {
public:
    struct Environment {
        // TMPDIR of the service, where its uploads go; the test's own when empty.
        QString temporaryFolder{};
        // The largest file the service may write, as on a nearly full disk.
        std::optional<qint64> fileSizeLimitBytes{};
        // The port to listen on; one of its own choosing when 0.
        quint16 port = 0;
        // Seconds without work after which the service releases its speech model; its own
        // default when 0.
        double idleReleaseSeconds = 0;
    };

    // Listens as `environment` says, or on `listeningSocket` (whose port is `port`) handed over
    // as systemd's socket activation does.
    SpeechdProcess();
    explicit SpeechdProcess(const Environment &environment);
    SpeechdProcess(int listeningSocket, quint16 port);
    ~SpeechdProcess();
    SpeechdProcess(const SpeechdProcess &) = delete;
    SpeechdProcess &operator=(const SpeechdProcess &) = delete;

    // "http://127.0.0.1:PORT"; empty when the service did not start.
    QString url() const { return m_url; }
    quint16 port() const { return m_port; }
    qint64 processId() const { return m_process.processId(); }
    // Points both of the application's service base URLs at this service.
    void serveTheApp() const;
    // Ends the service at once, as a crash does: nothing is finished or closed in order.
    void kill();
    // Asks the service to stop (SIGTERM), as systemd does.
    void terminate();
    // Waits until the service has exited; true when it exited normally with status 0.
    bool waitForCleanExit(int limitMs);
    // Stops the service where it is (returning once every thread of it has stopped) and lets it
    // go on: meanwhile the system still accepts connections for it, but nothing answers them.
    void freeze();
    void thaw();
    // Everything the service wrote to stderr so far (its request log).
    QByteArray log();
    // How many transcription requests the service has logged as ended.
    qsizetype transcriptionsLogged();
    // The service's resident memory now and at its peak, from /proc.
    qint64 residentKiB() const { return statusField("VmRSS:"); }
    qint64 peakResidentKiB() const { return statusField("VmHWM:"); }
    // Clears the peak so that a later reading covers only what follows.
    void resetPeak() const;
    // Waits until the service uses no processor time (its workers have finished, including
    // loading a fresh decoder after a transcription); false after 60 s.
    bool waitUntilIdle() const;
    // What the service's open file descriptors point at (files, sockets, pipes), from /proc.
    QStringList openFiles() const;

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
