#include "app/orvalin_app.h"
#include "app_window.h"
#include "documents_folder.h"
#include "file_size_limit.h"
#include "local_http_server.h"
#include "providers/audio_provider.h"
#include "read_only_folder.h"
#include "recordings.h"
#include "scripted_preference_store.h"
#include "services/api_service.h"
#include "test_main.h"
#include "wav_files.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Puts a fault of the documents folder in place for as long as the answer is held: "read-only",
// or "full" (no file may grow beyond `room` bytes).
std::shared_ptr<void> injectFault(const QString &fault, rlim_t room) {
    QDir().mkpath(documentsPath());
    if (fault == u"read-only")
        return std::make_shared<ReadOnlyFolder>(documentsPath());
    return std::make_shared<FileSizeLimit>(room);
}

struct RecordLabels {
    QString idle;
    QString recording;
};

RecordLabels recordLabelsOf(const QString &route) {
    if (route == u"/stt")
        return {u"Start Recording"_s, u"Stop & Transcribe"_s};
    return {u"Record"_s, u"Stop"_s};
}

} // namespace

// The documents folder refuses the application's files, read-only or full, while it synthesizes
// speech or records: the whole application with the real client against a local service and
// real recording from the test machine's null microphone.
class TestDocumentsFolderFaults : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<AppWindow> m_window;
    QByteArray m_tone;

    AudioProvider *audio() { return m_window->app()->audio(); }
    void typeText(const QString &text) {
        auto *area = m_window->item(u"ttsInput"_s)->property("textArea").value<QQuickItem *>();
        area->forceActiveFocus();
        for (const QChar character : text)
            QTest::keyClick(&m_window->view(), character.toLatin1());
    }
    bool messageShown(const std::function<bool(const QString &)> &expected) {
        const bool shown =
            QTest::qWaitFor([&] { return expected(m_window->snackbarText()); }, 10000);
        if (!shown)
            qWarning().noquote() << "The message shown is:" << m_window->snackbarText();
        return shown;
    }

private slots:
    void initTestCase() {
        QTemporaryDir scratch;
        QFile tone(writeToneWav(scratch.filePath(u"tone.wav"_s), 1500));
        QVERIFY(tone.open(QIODevice::ReadOnly));
        m_tone = tone.readAll();
    }
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        m_server->answer("/api/voices", ScriptedResponse::json(200, R"({"voices":["nova"]})"));
        m_server->answer("/api/synthesize", ScriptedResponse::text(200, m_tone, "audio/wav"));
        m_server->answer("/api/transcribe", ScriptedResponse::json(200, R"({"text":"Hello"})"));
        // The stored service addresses point at the local service, as a user's settings would.
        auto store = std::make_shared<ScriptedPreferenceStore>();
        store->values.insert(u"sttUrl"_s, m_server->url());
        store->values.insert(u"ttsUrl"_s, m_server->url());
        m_window = std::make_unique<AppWindow>(store);
        QTRY_COMPARE(ApiService::ttsBaseUrl, m_server->url());
        QTRY_COMPARE(ApiService::sttBaseUrl, m_server->url());
        QDir(documentsPath()).removeRecursively();
    }
    void cleanup() {
        m_window.reset();
        m_server.reset();
    }

    // Nothing of the answer is left in the folder, the user is told why, and the screen is ready
    // for the next attempt, which succeeds once the folder takes files again.
    void synthesisIntoAFolderThatRefusesIt_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only") << u"read-only"_s << u"Permission denied"_s;
        QTest::newRow("full") << u"full"_s << u"File too large"_s;
    }
    void synthesisIntoAFolderThatRefusesIt() {
        QFETCH(QString, fault);
        QFETCH(QString, reason);
        QVERIFY(m_window->openScreen(u"/tts"_s));
        typeText(u"Hello there"_s);
        {
            const auto injected = injectFault(fault, 64 * 1024);
            m_window->tap(u"generateButton"_s);
            QVERIFY(messageShown([&](const QString &text) {
                return text.startsWith(u"Synthesis failed: Cannot write "_s + documentsPath()
                                       + u"/tts_"_s)
                       && text.endsWith(reason);
            }));
        }
        QCOMPARE(m_window->text(u"generateButton"_s), u"Generate Speech"_s);
        QVERIFY(m_window->item(u"generateButton"_s)->isEnabled());
        QVERIFY(!m_window->isShown(u"playbackCard"_s));
        QCOMPARE(documentsEntries(), QStringList());

        m_window->tap(u"generateButton"_s);
        QTRY_VERIFY(m_window->isShown(u"playbackCard"_s));
        const QStringList written = documentsEntries();
        QCOMPARE(written.size(), 1);
        QVERIFY(written[0].startsWith(u"tts_"_s));
        QFile file(QDir(documentsPath()).filePath(written[0]));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), m_tone);
    }

    // A recording that cannot begin leaves no file, says why, and keeps the record button ready;
    // the next press records once the folder takes files again.
    void recordingIntoAFolderThatRefusesIt_data() {
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        const QString createFailed = u"Recording failed: Cannot create "_s;
        QTest::newRow("speech to text, read-only") << u"/stt"_s << u"read-only"_s << createFailed;
        QTest::newRow("voice morph, read-only")
            << u"/voice-morph"_s << u"read-only"_s << createFailed;
        QTest::newRow("speech to text, full from the first byte")
            << u"/stt"_s << u"full"_s << u"Recording failed: Cannot write a WAV file at "_s;
    }
    void recordingIntoAFolderThatRefusesIt() {
        QFETCH(QString, route);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        const RecordLabels labels = recordLabelsOf(route);
        QVERIFY(m_window->openScreen(route));
        {
            const auto injected = injectFault(fault, 0);
            m_window->tap(u"recordButton"_s);
            QVERIFY(messageShown([&](const QString &text) {
                return text.startsWith(message + documentsPath() + u"/recording_"_s);
            }));
        }
        QCOMPARE(m_window->text(u"recordButton"_s), labels.idle);
        QVERIFY(m_window->item(u"recordButton"_s)->isEnabled());
        QCOMPARE(audio()->state(), RecordingState::idle);
        QCOMPARE(documentsEntries(), QStringList());

        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), labels.recording);
        // Some sound to keep: the length of the recording is the point of this wait.
        QTest::qWait(300);
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), labels.idle);
        verifyCompleteRecording(newestRecording(), RecordingEnd::ByAFailedWrite);
    }

    // The recording's file is already open: a folder made read-only meanwhile takes nothing from
    // it, and it ends as the user asks.
    void aFolderMadeReadOnlyWhileRecordingKeepsTheRecording() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop"_s);
        const QString path = newestRecording();
        const qint64 sizeAtFault = QFileInfo(path).size();
        {
            const ReadOnlyFolder readOnly(documentsPath());
            QTRY_VERIFY(QFileInfo(path).size() > sizeAtFault + 44100);
            m_window->tap(u"recordButton"_s);
            QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
        }
        QCOMPARE(m_window->snackbarText(), QString());
        QCOMPARE(m_window->text(u"inputFileName"_s), QFileInfo(path).fileName());
        verifyCompleteRecording(path, RecordingEnd::ByAFailedWrite);
    }

    // The disk fills while the voice morph screen records: the recording ends there as a valid
    // WAV, the user is told why, and the unfinished recording does not become the screen's input.
    void aFullDiskEndsAVoiceMorphRecording() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop"_s);
        const QString path = newestRecording();
        {
            const FileSizeLimit limit(QFileInfo(path).size() + 64 * 1024);
            QVERIFY(messageShown(
                [](const QString &text) { return text == u"Recording stopped: File too large"; }));
        }
        QCOMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
        QCOMPARE(audio()->state(), RecordingState::idle);
        QVERIFY(!m_window->isShown(u"inputFileName"_s));
        verifyCompleteRecording(path, RecordingEnd::ByAFailedWrite);
    }
};

ORVALIN_TEST_MAIN(TestDocumentsFolderFaults)
#include "tst_documents_folder_faults.moc"
