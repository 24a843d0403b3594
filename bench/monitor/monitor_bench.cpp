// The voice monitor's delay from the microphone to the speakers, for each effect, next to
// PulseAudio's own loopback of the same devices in the same run. A click is spoken into the pipe
// source every 600 ms; the null sink's monitor is read as it plays, and each click's delay is
// the time it is heard less the time it was written (a click every 600 ms, every 4 s for the
// reverb's tail to die away).
//   scripts/with-test-services scripts/with-speaking-microphone bench_monitor [clicks]
#include "host/plugins/voice_monitor_plugin.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTest>
#include <QTextStream>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <mutex>
#include <numbers>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

constexpr int rate = 48000;
constexpr int block = rate / 100;
QTextStream out(stdout);

QString pactl(const QStringList &arguments) {
    QProcess process;
    process.start(u"pactl"_s, arguments);
    process.waitForFinished();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Feeds the microphone silence in real time, with a 5 ms burst of 1 kHz when asked; notes when
// each burst was written.
class Speaker {
public:
    Speaker() {
        m_fd = ::open(qgetenv("ORVALIN_TEST_MICROPHONE_FIFO").constData(), O_WRONLY | O_NONBLOCK);
        if (m_fd < 0)
            qFatal("run me through scripts/with-speaking-microphone");
        m_thread = std::thread([this] { run(); });
    }
    ~Speaker() {
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    void click() { m_clickWanted = true; }
    std::vector<qint64> clickTimes() {
        const std::lock_guard lock(m_mutex);
        return m_clickTimes;
    }
    QElapsedTimer clock;

private:
    void run() {
        std::vector<qint16> samples(block);
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            std::fill(samples.begin(), samples.end(), 0);
            if (m_clickWanted.exchange(false)) {
                for (int i = 0; i < rate / 200; ++i)
                    samples[std::size_t(i)] =
                        qint16(16000 * std::sin(2 * std::numbers::pi * 1000.0 * i / rate));
                const std::lock_guard lock(m_mutex);
                m_clickTimes.push_back(clock.nsecsElapsed());
            }
            [[maybe_unused]] const ssize_t written =
                ::write(m_fd, samples.data(), samples.size() * sizeof(qint16));
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop = false;
    std::atomic<bool> m_clickWanted = false;
    std::mutex m_mutex;
    std::vector<qint64> m_clickTimes;
    std::thread m_thread;
};

// Reads the null sink's monitor as it plays and notes when each sound after a quiet is heard.
class Ear {
public:
    explicit Ear(const QElapsedTimer &clock)
        : m_clock(clock) {
        QObject::connect(&m_recorder, &QProcess::readyReadStandardOutput, [this] { hear(); });
        m_recorder.start(u"parecord"_s,
                         {u"--device=null.monitor"_s, u"--raw"_s, u"--format=s16le"_s,
                          u"--rate=48000"_s, u"--channels=1"_s, u"--latency-msec=5"_s});
        m_recorder.waitForStarted();
    }
    ~Ear() {
        m_recorder.kill();
        m_recorder.waitForFinished();
    }
    std::vector<qint64> onsets;

private:
    void hear() {
        const qint64 now = m_clock.nsecsElapsed();
        const QByteArray bytes = m_recorder.readAllStandardOutput();
        const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
        const qsizetype count = bytes.size() / 2;
        for (qsizetype i = 0; i < count; ++i) {
            if (std::abs(samples[i]) > 600) {
                if (m_quiet > rate / 4)
                    onsets.push_back(now - (count - i) * 1'000'000'000LL / rate);
                m_quiet = 0;
            } else {
                ++m_quiet;
            }
        }
    }

    const QElapsedTimer &m_clock;
    QProcess m_recorder;
    qint64 m_quiet = 0;
};

// Median milliseconds from each click to the first sound heard after it; clicks `spacingMs`
// apart, long enough for what each one leaves behind to have died away.
double measure(Speaker &speaker, int clicks, int spacingMs = 600) {
    Ear ear(speaker.clock);
    QTest::qWait(500);
    const std::size_t before = speaker.clickTimes().size();
    for (int i = 0; i < clicks; ++i) {
        speaker.click();
        QTest::qWait(spacingMs);
    }
    const std::vector<qint64> times = speaker.clickTimes();
    std::vector<double> delays;
    for (std::size_t i = before; i < times.size(); ++i) {
        const auto heard =
            std::ranges::find_if(ear.onsets, [&](qint64 t) { return t >= times[i]; });
        if (heard != ear.onsets.end() && *heard - times[i] < 500'000'000)
            delays.push_back(double(*heard - times[i]) / 1e6);
    }
    if (delays.empty())
        return -1.0;
    std::ranges::sort(delays);
    return delays[delays.size() / 2];
}

} // namespace

int main(int argc, char **argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int clicks = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10;
    Speaker speaker;
    speaker.clock.start();

    const QString loopback = pactl({u"load-module"_s, u"module-loopback"_s, u"source=mic"_s,
                                    u"sink=null"_s, u"latency_msec=1"_s});
    QTest::qWait(500);
    const double reference = measure(speaker, clicks);
    pactl({u"unload-module"_s, loopback});
    out << u"plain loopback (module-loopback): %1 ms\n"_s.arg(reference, 0, 'f', 1);
    out << u"effect      delay ms  added ms (target at most 60)\n"_s;
    out.flush();

    LiveVoiceMonitor monitor;
    for (const QString &effect :
         {u"robot"_s, u"echo"_s, u"deep"_s, u"chipmunk"_s, u"reverb"_s, u"whisper"_s}) {
        monitor.start(effect);
        QTest::qWait(500);
        // A hall rings for seconds after each click.
        const double delay = measure(speaker, clicks, effect == u"reverb"_s ? 4000 : 600);
        monitor.stop();
        QTest::qWait(300);
        out << u"%1 %2 %3\n"_s.arg(effect, -10)
                   .arg(delay, 9, 'f', 1)
                   .arg(delay - reference, 9, 'f', 1);
        out.flush();
    }
    return 0;
}
