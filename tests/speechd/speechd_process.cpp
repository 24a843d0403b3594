#include "speechd_process.h"

#include "service_addresses.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QThread>
#include <csignal>
#include <functional>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

// The service goes when the test goes, even when the test crashes before it can stop it.
std::function<void()> endedWithTheTest(std::function<void()> alsoInTheChild = {}) {
    return [alsoInTheChild = std::move(alsoInTheChild)] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (alsoInTheChild)
            alsoInTheChild();
    };
}

} // namespace

SpeechdProcess::SpeechdProcess()
    : SpeechdProcess(Environment{}) {
}

SpeechdProcess::SpeechdProcess(const Environment &environment) {
    if (!environment.temporaryFolder.isEmpty()) {
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(u"TMPDIR"_s, environment.temporaryFolder);
        m_process.setProcessEnvironment(variables);
    }
    std::function<void()> fileSizeLimit;
    if (const auto limit = environment.fileSizeLimitBytes) {
        fileSizeLimit = [bytes = rlim_t(*limit)] {
            // An ignored SIGXFSZ stays ignored across exec: a write past the limit then fails
            // with EFBIG, as on a full disk, instead of killing the service.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit lowered{};
            getrlimit(RLIMIT_FSIZE, &lowered);
            lowered.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &lowered);
        };
    }
    m_process.setChildProcessModifier(endedWithTheTest(std::move(fileSizeLimit)));
    m_process.setProgram(QString::fromUtf8(ORVALIN_SPEECHD_PATH));
    QStringList arguments{u"--listen"_s, u"127.0.0.1:"_s + QString::number(environment.port)};
    if (environment.idleReleaseSeconds > 0)
        arguments << u"--idle-release"_s << QString::number(environment.idleReleaseSeconds);
    m_process.setArguments(arguments);
    m_process.start();
    if (waitForLogLine(u"listening on port (\\d+)"_s))
        m_url = u"http://127.0.0.1:"_s + QString::number(m_port);
}

SpeechdProcess::SpeechdProcess(int listeningSocket, quint16 port) {
    // The shell names its own process id, which exec keeps for the service.
    m_process.setProgram(u"/bin/sh"_s);
    m_process.setArguments({u"-c"_s, u"export LISTEN_PID=$$ LISTEN_FDS=1; exec \"$0\""_s,
                            QString::fromUtf8(ORVALIN_SPEECHD_PATH)});
    m_process.setChildProcessModifier(endedWithTheTest([listeningSocket] {
        // Descriptor 3, open across exec: where socket activation puts the first socket.
        ::dup2(listeningSocket, 3);
    }));
    m_process.start();
    if (waitForLogLine(u"listening on the socket from systemd"_s)) {
        m_port = port;
        m_url = u"http://127.0.0.1:"_s + QString::number(m_port);
    }
}

bool SpeechdProcess::waitForLogLine(const QString &pattern) {
    if (!m_process.waitForStarted(10'000))
        return false;
    const QRegularExpression announcement(pattern);
    const QDeadlineTimer deadline(60'000);
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(100);
        m_log += m_process.readAllStandardError();
        const auto match = announcement.match(QString::fromUtf8(m_log));
        if (match.hasMatch()) {
            m_port = quint16(match.captured(1).toUInt());
            return true;
        }
    }
    return false;
}

SpeechdProcess::~SpeechdProcess() {
    if (m_process.state() == QProcess::NotRunning)
        return; // it never started, or the test ended it on purpose
    m_process.terminate();
    if (!m_process.waitForFinished(30'000))
        m_process.kill();
    m_process.waitForFinished();
    // A stop on SIGTERM ends with status 0; anything else (a crash, a sanitizer's report at exit)
    // fails the test that ran it.
    if (m_process.exitStatus() != QProcess::NormalExit || m_process.exitCode() != 0)
        qFatal("orvalin-speechd did not stop cleanly (status %d):\n%s", m_process.exitCode(),
               log().right(8000).constData());
}

void SpeechdProcess::kill() {
    m_process.kill();
    m_process.waitForFinished();
}

void SpeechdProcess::terminate() {
    m_process.terminate();
}

bool SpeechdProcess::waitForCleanExit(int limitMs) {
    // The caller's waits run the event loop, where the exit may already have been seen.
    const bool exited =
        m_process.state() == QProcess::NotRunning || m_process.waitForFinished(limitMs);
    log();
    return exited && m_process.exitStatus() == QProcess::NormalExit && m_process.exitCode() == 0;
}

void SpeechdProcess::freeze() {
    ::kill(pid_t(m_process.processId()), SIGSTOP);
    // The signal takes effect on each thread a moment later; until then the service may still
    // answer.
    const QDeadlineTimer deadline(10'000);
    while (!deadline.hasExpired() && !allThreadsStopped())
        QThread::msleep(10);
}

bool SpeechdProcess::allThreadsStopped() const {
    const QDir tasks(u"/proc/%1/task"_s.arg(m_process.processId()));
    for (const QString &task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat(tasks.filePath(task) + u"/stat"_s);
        if (!stat.open(QIODevice::ReadOnly))
            continue; // a thread that has ended meanwhile
        // The state follows "pid (name) ": T when stopped by a signal.
        const QByteArray line = stat.readAll();
        if (line.mid(line.lastIndexOf(')') + 2, 1) != "T")
            return false;
    }
    return true;
}

void SpeechdProcess::thaw() {
    ::kill(pid_t(m_process.processId()), SIGCONT);
}

qsizetype SpeechdProcess::transcriptionsLogged() {
    return log().count("POST /api/transcribe ");
}

QByteArray SpeechdProcess::log() {
    m_log += m_process.readAllStandardError();
    return m_log;
}

void SpeechdProcess::resetPeak() const {
    // Writing 5 to clear_refs resets the peak resident size (Linux).
    QFile clear(u"/proc/%1/clear_refs"_s.arg(m_process.processId()));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

bool SpeechdProcess::waitUntilIdle() const {
    const QDeadlineTimer deadline(60'000);
    qint64 before = processorTicks();
    while (!deadline.hasExpired()) {
        QThread::msleep(300);
        const qint64 now = processorTicks();
        if (now - before <= 1)
            return true;
        before = now;
    }
    return false;
}

qint64 SpeechdProcess::processorTicks() const {
    QFile stat(u"/proc/%1/stat"_s.arg(m_process.processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    // After "pid (name) ", user time and system time are the 12th and 13th fields.
    const QByteArray line = stat.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? fields[11].toLongLong() + fields[12].toLongLong() : -1;
}

QStringList SpeechdProcess::openFiles() const {
    const QDir descriptors(u"/proc/%1/fd"_s.arg(m_process.processId()));
    QStringList targets;
    for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::System)) {
        // The link's text as the kernel writes it ("socket:[123]", "/tmp/#45 (deleted)"), which
        // QFileInfo would resolve as a path.
        char target[4096];
        const QByteArray link = descriptors.filePath(name).toLocal8Bit();
        const ssize_t length = ::readlink(link.constData(), target, sizeof target);
        if (length >= 0)
            targets.append(QString::fromLocal8Bit(target, length));
    }
    return targets;
}

qint64 SpeechdProcess::statusField(const QByteArray &name) const {
    QFile status(u"/proc/%1/status"_s.arg(m_process.processId()));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(name))
            return line.mid(name.size()).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

void SpeechdProcess::serveTheApp() const {
    pointBothServicesAt(m_url);
}
