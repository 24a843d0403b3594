#include "host/plugins/voice_monitor_plugin.h"
#include "signal_measures.h"
#include "test_main.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <cmath>
#include <fcntl.h>
#include <numbers>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

constexpr int rate = 48000;

// The default input, PulseAudio's pipe source set up around the test, fed a 220 Hz tone in real
// time while this lives.
class SpeakingMicrophone {
public:
    SpeakingMicrophone() {
        const QByteArray fifo = qgetenv("ORVALIN_TEST_MICROPHONE_FIFO");
        if (fifo.isEmpty())
            qFatal("run me through scripts/with-speaking-microphone");
        // Never blocking: when the sound server reads nothing, a tone that does not fit waits.
        m_fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
        if (m_fd < 0)
            qFatal("cannot open %s", fifo.constData());
        m_speaker = std::thread([this] { speak(); });
    }
    ~SpeakingMicrophone() {
        m_stop = true;
        m_speaker.join();
        ::close(m_fd);
    }

private:
    void speak() {
        constexpr int block = rate / 100;
        std::vector<qint16> samples(block);
        long long written = 0;
        auto next = std::chrono::steady_clock::now();
        while (!m_stop) {
            for (int i = 0; i < block; ++i, ++written)
                samples[std::size_t(i)] =
                    qint16(12000 * std::sin(2 * std::numbers::pi * 220.0 * double(written) / rate));
            [[maybe_unused]] const ssize_t ignored =
                ::write(m_fd, samples.data(), samples.size() * sizeof(qint16));
            next += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(next);
        }
    }

    int m_fd = -1;
    std::atomic<bool> m_stop = false;
    std::thread m_speaker;
};

// What the speakers play, as the null sink's monitor hands it to PulseAudio's own recorder (Qt
// does not list a monitor as an input).
class Listener {
public:
    Listener() {
        m_recorder.start(u"parecord"_s,
                         {u"--device=null.monitor"_s, u"--raw"_s, u"--format=s16le"_s,
                          u"--rate=48000"_s, u"--channels=1"_s, u"--latency-msec=10"_s});
        if (!m_recorder.waitForStarted())
            qFatal("parecord did not start");
    }
    ~Listener() {
        m_recorder.kill();
        m_recorder.waitForFinished();
    }
    // The next `seconds` heard from the call on.
    std::vector<float> hear(double seconds) {
        m_recorder.readAllStandardOutput();
        QByteArray bytes;
        const auto wanted = qsizetype(seconds * rate) * 2;
        while (bytes.size() < wanted && m_recorder.waitForReadyRead(5000))
            bytes += m_recorder.readAllStandardOutput();
        std::vector<float> heard;
        const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData());
        for (qsizetype i = 0; i < std::min(bytes.size(), wanted) / 2; ++i)
            heard.push_back(float(samples[i]) / 32768.0f);
        return heard;
    }

private:
    QProcess m_recorder;
};

double rms(const std::vector<float> &signal) {
    double sum = 0.0;
    for (float sample : signal)
        sum += double(sample) * sample;
    return std::sqrt(sum / double(std::max<std::size_t>(signal.size(), 1)));
}

} // namespace

// The voice monitor on the test's own sound server: a tone spoken into the microphone comes out
// of the speakers through the chosen effect, changes with it, and stops with the monitor.
class TestVoiceMonitorPlugin : public QObject {
    Q_OBJECT

private slots:
    void theSpeakersPlayTheVoiceThroughTheEffect() {
        SpeakingMicrophone microphone;
        QCOMPARE(QMediaDevices::defaultAudioInput().id(), QByteArray("mic"));
        Listener listener;
        QCOMPARE(rms(listener.hear(0.3)), 0.0);

        LiveVoiceMonitor monitor;
        QSignalSpy failures(&monitor, &VoiceMonitor::failed);
        monitor.start(u"deep"_s);
        QVERIFY(monitor.isRunning());
        QTRY_VERIFY(rms(listener.hear(0.2)) > 0.05);
        const double deep = SignalMeasures::fundamental(listener.hear(1.0), rate);
        qInfo("deep: 220 Hz -> %.1f Hz", deep);
        QVERIFY2(std::abs(deep - 165.0) / 165.0 <= 0.03, qPrintable(QString::number(deep)));

        monitor.setEffect(u"chipmunk"_s);
        QTRY_VERIFY(std::abs(SignalMeasures::fundamental(listener.hear(0.5), rate) - 330.0)
                    <= 10.0);

        // Every other effect in turn is heard too.
        for (const QString &effect : {u"robot"_s, u"echo"_s, u"reverb"_s, u"whisper"_s}) {
            monitor.setEffect(effect);
            QTRY_VERIFY2(rms(listener.hear(0.2)) > 0.01, qPrintable(effect));
        }

        monitor.stop();
        QVERIFY(!monitor.isRunning());
        QTRY_COMPARE(rms(listener.hear(0.2)), 0.0);
        QCOMPARE(failures.count(), 0);
    }
};

ORVALIN_TEST_MAIN(TestVoiceMonitorPlugin)
#include "tst_voice_monitor_plugin.moc"
