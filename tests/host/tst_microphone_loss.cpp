#include "app/orvalin_app.h"
#include "app_window.h"
#include "providers/audio_provider.h"
#include "recordings.h"
#include "scripted_preference_store.h"
#include "test_main.h"
#include "wav_files.h"

#include <QAudioDevice>
#include <QDir>
#include <QFile>
#include <QMediaDevices>
#include <QProcess>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <sndfile.h>

using namespace Qt::StringLiterals;

namespace {

// A PulseAudio daemon of this test's own, so that its microphone can be taken away without
// disturbing other tests, which share the test run's daemon and its default input. It has a null
// output and, while the test wants one, a null microphone as its default input.
class PrivateSoundServer {
public:
    PrivateSoundServer() {
        const QString socket = m_runtime.filePath(u"native"_s);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_s, m_runtime.path());
        m_daemon.setProcessEnvironment(environment);
        m_daemon.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_daemon.start(u"pulseaudio"_s,
                       {u"--daemonize=no"_s, u"--exit-idle-time=-1"_s, u"-n"_s,
                        u"--use-pid-file=no"_s, u"--system=false"_s,
                        u"--load=module-native-protocol-unix auth-anonymous=1 socket="_s + socket,
                        u"--load=module-null-sink sink_name=null"_s,
                        u"--load=module-always-sink"_s});
        m_address = u"unix:"_s + socket;
    }
    ~PrivateSoundServer() {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(10000))
            m_daemon.kill();
        m_daemon.waitForFinished();
    }
    PrivateSoundServer(const PrivateSoundServer &) = delete;
    PrivateSoundServer &operator=(const PrivateSoundServer &) = delete;

    // "unix:<socket>", for PULSE_SERVER.
    QString address() const { return m_address; }
    bool waitUntilServing() {
        return QTest::qWaitFor([this] { return pactl({u"info"_s}).has_value(); }, 10000);
    }
    // A null source named "mic", made the default input.
    bool addMicrophone() {
        const auto module =
            pactl({u"load-module"_s, u"module-null-source"_s, u"source_name=mic"_s});
        if (!module)
            return false;
        m_microphoneModule = module->trimmed();
        return pactl({u"set-default-source"_s, u"mic"_s}).has_value();
    }
    // As when a USB microphone is pulled out: the source is gone, with its streams.
    bool removeMicrophone() {
        const bool removed = pactl({u"unload-module"_s, m_microphoneModule}).has_value();
        m_microphoneModule.clear();
        return removed;
    }
    bool hasMicrophone() const { return !m_microphoneModule.isEmpty(); }
    // The daemon dies, as in a crash; it is not started again.
    void crash() {
        m_daemon.kill();
        m_daemon.waitForFinished();
        m_microphoneModule.clear();
    }

private:
    std::optional<QString> pactl(const QStringList &arguments) const {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"PULSE_SERVER"_s, m_address);
        process.setProcessEnvironment(environment);
        process.start(u"pactl"_s, arguments);
        if (!process.waitForFinished(10000) || process.exitStatus() != QProcess::NormalExit
            || process.exitCode() != 0)
            return std::nullopt;
        return QString::fromUtf8(process.readAllStandardOutput());
    }

    QTemporaryDir m_runtime;
    QProcess m_daemon;
    QString m_address;
    QString m_microphoneModule;
};

} // namespace

// The microphone, or the whole sound server, disappears while the application records from it: the
// recording ends there with a valid file, the record button is ready again, and the user is told
// why.
class TestMicrophoneLoss : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSoundServer> m_sound;
    std::unique_ptr<AppWindow> m_window;

private slots:
    void initTestCase() {
        m_sound = std::make_unique<PrivateSoundServer>();
        QVERIFY(m_sound->waitUntilServing());
        // Before anything in this process talks to a sound server.
        qputenv("PULSE_SERVER", m_sound->address().toUtf8());
    }
    void init() {
        QVERIFY(m_sound->addMicrophone());
        m_window = std::make_unique<AppWindow>(std::make_shared<ScriptedPreferenceStore>());
    }
    void cleanup() {
        m_window.reset();
        if (m_sound->hasMicrophone())
            QVERIFY(m_sound->removeMicrophone());
    }
    void cleanupTestCase() { m_sound.reset(); }

    void theRecordingEndsWithAValidFile_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("idleLabel");
        QTest::addColumn<QString>("recordingLabel");
        QTest::newRow("speech to text")
            << u"/stt"_s << u"Start Recording"_s << u"Stop & Transcribe"_s;
        QTest::newRow("voice morph") << u"/voice-morph"_s << u"Record"_s << u"Stop"_s;
    }
    void theRecordingEndsWithAValidFile() {
        QFETCH(QString, route);
        QFETCH(QString, idleLabel);
        QFETCH(QString, recordingLabel);
        QVERIFY(m_window->openScreen(route));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), recordingLabel);
        const QString path = newestRecording();
        QTRY_VERIFY(QFileInfo(path).size() > 44 + 44100);

        QVERIFY(m_sound->removeMicrophone());
        QTRY_COMPARE_WITH_TIMEOUT(m_window->snackbarText(),
                                  u"Recording stopped: Null Input was disconnected"_s, 10000);
        QCOMPARE(m_window->text(u"recordButton"_s), idleLabel);
        QCOMPARE(m_window->app()->audio()->state(), RecordingState::idle);
        verifyCompleteRecording(path);

        // A microphone plugged in again records as before.
        QVERIFY(m_sound->addMicrophone());
        QTRY_VERIFY(QMediaDevices::defaultAudioInput().id() == "mic");
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), recordingLabel);
        const QString next = newestRecording();
        QVERIFY(next != path);
        QTRY_VERIFY(QFileInfo(next).size() > 44 + 44100);
        QCoro::waitFor(m_window->app()->audio()->stopRecording());
        QTRY_COMPARE(m_window->text(u"recordButton"_s), idleLabel);
        verifyCompleteRecording(next);
    }

    // Last: the sound server is gone for the rest of this process. Qt then reports the input as
    // failed but keeps listing the device.
    void theSoundServerGoingAwayEndsTheRecording() {
        QVERIFY(m_window->openScreen(u"/stt"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop & Transcribe"_s);
        const QString path = newestRecording();
        QTRY_VERIFY(QFileInfo(path).size() > 44 + 44100);

        m_sound->crash();
        QTRY_COMPARE_WITH_TIMEOUT(m_window->snackbarText(),
                                  u"Recording stopped: Null Input stopped delivering sound"_s,
                                  10000);
        QCOMPARE(m_window->text(u"recordButton"_s), u"Start Recording"_s);
        QCOMPARE(m_window->app()->audio()->state(), RecordingState::idle);
        verifyCompleteRecording(path);
    }
};

ORVALIN_TEST_MAIN(TestMicrophoneLoss)
#include "tst_microphone_loss.moc"
