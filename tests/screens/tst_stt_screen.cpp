/*
 * Drives the speech-to-text screen through its window and checks what it shows, what reaches a
 * local HTTP server and what stays on disk. Most cases open /stt, tap items by name and wait with
 * the QTRY macros, because replies, dialog answers and recorder results arrive through the event
 * loop. The last two build an SttScreen directly, so that it can be destroyed while its coroutine
 * is suspended. Window, server and dialog are made anew before a test, and the client's static
 * base address is then pointed at the new server. A scripted recorder has to be provided before
 * the app creates its audio provider.
 */
#include "app/orvalin_app.h"
#include "app_window.h"
#include "client_caught_up.h"
#include "file_size_limit.h"
#include "local_http_server.h"
#include "provided_instance.h"
#include "providers/audio_provider.h"
#include "providers/settings_provider.h"
#include "recordings.h"
#include "screens/stt_screen.h"
#include "scripted_file_dialog.h"
#include "scripted_player.h"
#include "scripted_preference_store.h"
#include "scripted_recorder.h"
#include "services/api_service.h"
#include "test_main.h"
#include "wav_files.h"

#include <QClipboard>
#include <QCoroTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QQuickItem>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A recorder whose stop answers only after the event loop has run, as a real one does.
class SlowStopRecorder : public ScriptedRecorder {
public:
    // The 100 ms give a test time to leave or destroy the screen while the stop is still pending.
    // The scripted stop runs after that wait, so its answer reaches a caller whose screen has
    // gone.
    QCoro::Task<std::optional<QString>> stop() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        co_return co_await ScriptedRecorder::stop();
    }
};

// A one-line text shows as written when it is exactly as wide as its text in its font: read as
// markup, the tags would vanish and change its width.
bool showsAsWritten(QQuickItem *text) {
    // Works for text that is neither wrapped nor elided, since contentWidth then equals the
    // advance of the whole string. For "<b>talk.wav" read as markup the width of "<b>" would be
    // missing, far more than the 3 pixels allowed for rounding.
    const QFontMetricsF metrics(text->property("font").value<QFont>());
    const qreal written = metrics.horizontalAdvance(text->property("text").toString());
    return qAbs(text->property("contentWidth").toReal() - written) < 3.0;
}

// A file that cannot be opened gives the same empty array as an empty file. QByteArray::contains()
// is true for an empty argument, so a caller has to know that the file exists and holds data
// before it searches for the result.
QByteArray contentsOf(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

// The speech-to-text screen in the real frame: real recording from the test machine's null
// microphone, the real client against a local service, and a scripted file-open dialog.
class TestSttScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<AppWindow> m_window;
    // Shared with the app through provideInstance, so a test can still set the next answer and
    // read the recorded requests after the screen has taken the dialog.
    std::shared_ptr<ScriptedFileDialog> m_dialog;
    // Lives as long as the test object, not as long as one test: a file such as talk.wav is still
    // there when a later test asks for the same name.
    QTemporaryDir m_files;

    // Valid between init() and cleanup(), while the window exists.
    SettingsProvider *settings() { return m_window->app()->settings(); }
    // Builds a new list from the server's log at every call, so QTRY_COMPARE can poll it. Requests
    // to other paths are left out and do not disturb the counts.
    QList<RecordedRequest> transcriptions() const {
        QList<RecordedRequest> found;
        for (const RecordedRequest &request : m_server->requests())
            if (request.path() == "/api/transcribe")
                found.append(request);
        return found;
    }
    QString tone(const QString &name) { return writeToneWav(m_files.filePath(name), 200); }
    // The answer must be set before the tap, because the tap opens the dialog. The wait is needed
    // since the choice comes back asynchronously. A failed wait returns from this helper alone, so
    // the calling test goes on with the failure recorded.
    void chooseFile(const QString &path) {
        m_dialog->answer = path;
        m_window->tap(u"uploadButton"_s);
        QTRY_COMPARE(m_window->item(u"selectedFileName"_s)->property("text").toString(),
                     QFileInfo(path).fileName());
    }

private slots:
    // The order counts: the settings must report their default address before the client is
    // pointed at the local server, and the dialog must be provided before a test opens the screen.
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        // The reply for tests that do not care about it. A later answer() for the same path
        // replaces it, even between two transcriptions of one test.
        m_server->answer("/api/transcribe", ScriptedResponse::json(200, R"({"text":"Hello"})"));
        m_window = std::make_unique<AppWindow>(std::make_shared<ScriptedPreferenceStore>());
        QTRY_COMPARE(settings()->sttUrl(), SettingsProvider::defaultSttUrl());
        ApiService::sttBaseUrl = m_server->url();
        m_dialog = std::make_shared<ScriptedFileDialog>();
        provideInstance<FileOpenDialog>(u"TestFileOpenDialog"_s, m_dialog);
    }
    void cleanup() {
        // The window goes first, so the client inside it is gone before the server it talks to.
        m_window.reset();
        m_server.reset();
    }

    // The state the screen returns to: later tests expect the same prompt and button text once a
    // recording has ended or was refused.
    void firstOpening() {
        QVERIFY(m_window->openScreen(u"/stt"_s));
        QCOMPARE(m_window->text(u"recordPrompt"_s), u"Tap to record"_s);
        QCOMPARE(m_window->text(u"recordButton"_s), u"Start Recording"_s);
        QCOMPARE(m_window->item(u"recordIcon"_s)->property("name").toString(), u"mic_none"_s);
        QVERIFY(m_window->item(u"recordButton"_s)->isEnabled());
        QVERIFY(m_window->item(u"uploadButton"_s)->isEnabled());
        QVERIFY(!m_window->isShown(u"selectedFileName"_s));
        QVERIFY(!m_window->isShown(u"transcribeButton"_s));
        QVERIFY(!m_window->isShown(u"busyBlock"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));
    }

    // The language is set to fr before the recording and to de while the request is running. The
    // body must still carry fr, which shows that the value is taken when the transcription starts.
    void aRecordingIsSentWithTheStoredLanguage() {
        settings()->setLanguage(u"fr"_s);
        QVERIFY(m_window->openScreen(u"/stt"_s));
        // The 400 ms hold the reply back long enough for the busy state to be checked before the
        // result replaces it.
        m_server->answer("/api/transcribe",
                         ScriptedResponse::json(200, R"({"text":"Bonjour à tous"})").delayed(400));

        m_window->tap(u"recordButton"_s);
        // Starting the recorder takes a moment, so the button text is polled. Once it has changed,
        // prompt and icon belong to the same state and are compared at once.
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop & Transcribe"_s);
        QCOMPARE(m_window->text(u"recordPrompt"_s), u"Recording… Tap to stop & transcribe"_s);
        QCOMPARE(m_window->item(u"recordIcon"_s)->property("name").toString(), u"mic"_s);
        // Some sound to send: the length of the recording is the point of this wait.
        QTest::qWait(300);

        // The same button now stops the recording and sends it. The prompt goes back to its idle
        // text while the request is still running, so the disabled buttons are what keeps a second
        // recording from starting.
        m_window->tap(u"recordButton"_s);
        QTRY_VERIFY(m_window->isShown(u"busyBlock"_s));
        QTRY_COMPARE(m_window->text(u"recordPrompt"_s), u"Tap to record"_s);
        QVERIFY(!m_window->item(u"recordButton"_s)->isEnabled());
        QVERIFY(!m_window->item(u"uploadButton"_s)->isEnabled());
        QVERIFY(!m_window->isShown(u"resultCard"_s));
        // A change while the request runs belongs to the next transcription.
        settings()->setLanguage(u"de"_s);

        QTRY_VERIFY(m_window->isShown(u"resultCard"_s));
        QVERIFY(!m_window->isShown(u"busyBlock"_s));
        QCOMPARE(m_window->text(u"transcriptText"_s), u"Bonjour à tous"_s);
        QVERIFY(m_window->item(u"recordButton"_s)->isEnabled());

        QCOMPARE(transcriptions().size(), 1);
        const QByteArray body = transcriptions().first().body;
        // In a multipart body an empty line separates the part's headers from its value. Matching
        // the line end after fr as well makes sure that the value is exactly fr and not merely
        // starts with it.
        QVERIFY(body.contains("name=\"language\"\r\n\r\nfr\r\n"));
        const qsizetype nameAt = body.indexOf("filename=\"recording_");
        QVERIFY(nameAt > 0);
        // The text filename=" has 10 characters, so the name begins at nameAt + 10 and ends before
        // the next quote. With nameAt 200 and the closing quote at 235, mid(210, 25) takes the 25
        // characters of the name.
        const QString sentName =
            QString::fromUtf8(body.mid(nameAt + 10, body.indexOf('"', nameAt + 10) - nameAt - 10));
        QVERIFY(sentName.endsWith(u".wav"_s));

        // The recording stays in the documents directory, and it is exactly what was sent.
        const QString recording =
            QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + u'/' + sentName;
        // Checked before the contents are compared: a readable header with a data size above zero
        // proves that the file is there and not empty.
        const auto header = readWavHeader(recording);
        QVERIFY(header);
        QVERIFY(header->dataSize > 0);
        // The whole file is looked for, header included. A header completed only after the upload
        // would make the sent bytes differ from those on disk.
        QVERIFY(body.contains(contentsOf(recording)));

        m_window->tap(u"copyButton"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"Bonjour à tous"_s);
    }

    // The disk fills while recording: the recording ends there, the file keeps everything written
    // until then as a valid WAV, and the user is told why.
    void aFullDiskEndsTheRecordingAndSaysWhy() {
        QVERIFY(m_window->openScreen(u"/stt"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop & Transcribe"_s);
        // Taken while the recording runs, as the file already exists then and its present size is
        // the base for the limit below.
        const QString path = newestRecording();
        QVERIFY(!path.isEmpty());
        {
            // The file may grow by another 64 KiB before a write fails. Ten seconds instead of the
            // usual five give the recording time to get that far. The limit object ends with this
            // block, so the checks after it run without it.
            const FileSizeLimit limit(QFileInfo(path).size() + 64 * 1024);
            QTRY_COMPARE_WITH_TIMEOUT(m_window->snackbarText(),
                                      u"Recording stopped: File too large"_s, 10000);
        }
        QCOMPARE(m_window->text(u"recordButton"_s), u"Start Recording"_s);
        QCOMPARE(m_window->text(u"recordPrompt"_s), u"Tap to record"_s);
        // No second tap was made: the failed write alone has brought the provider back to idle.
        QCOMPARE(m_window->app()->audio()->state(), RecordingState::idle);

        verifyCompleteRecording(path, RecordingEnd::ByAFailedWrite);
        // The bound is 65536 - 16384 = 49152 bytes. Of the 64 KiB the file was allowed to grow,
        // less than four blocks of 4096 bytes may be missing from the data.
        QVERIFY(readWavHeader(path)->dataSize > 64 * 1024 - 4 * 4096);
        // Nothing to transcribe: the recording has already ended.
        QVERIFY(clientCaughtUp(*m_server));
        QVERIFY(transcriptions().isEmpty());
    }

    void refusedPermissionStartsNothing() {
        auto recorder = std::make_shared<ScriptedRecorder>();
        recorder->permission = false;
        // A recorder provided after the app has made its audio provider would come too late to be
        // used, so the test first makes sure that there is none.
        QVERIFY(!m_window->app()->hasAudio());
        provideInstance<Recorder>(u"TestRecorder"_s, recorder);
        QVERIFY(m_window->openScreen(u"/stt"_s));

        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->snackbarText(), u"Microphone permission denied"_s);
        // The full call list is compared: permission was asked once, and no start or stop
        // followed.
        QCOMPARE(recorder->calls, QStringList{u"hasPermission"_s});
        QCOMPARE(m_window->text(u"recordPrompt"_s), u"Tap to record"_s);
        QCOMPARE(m_window->text(u"recordButton"_s), u"Start Recording"_s);
    }

    void aChosenFileIsSentByTranscribe() {
        QVERIFY(m_window->openScreen(u"/stt"_s));
        // An empty optional stands for a dialog closed without a choice.
        m_dialog->answer.reset();
        m_window->tap(u"uploadButton"_s);
        QTRY_COMPARE(m_dialog->requests.size(), 1);
        QCOMPARE(m_dialog->requests.first(),
                 (QStringList{u"aac"_s, u"midi"_s, u"mp3"_s, u"ogg"_s, u"wav"_s}));
        // The screen can be left again once the dialog has closed without a choice.
        QTRY_VERIFY(m_window->item(u"backButton"_s)->isEnabled());
        QVERIFY(!m_window->isShown(u"selectedFileName"_s));

        const QString path = tone(u"talk.wav"_s);
        chooseFile(path);
        QVERIFY(m_window->isShown(u"transcribeButton"_s));
        // Choosing a file sends nothing by itself; the upload waits for the Transcribe button.
        QVERIFY(transcriptions().isEmpty());

        m_server->answer("/api/transcribe",
                         ScriptedResponse::json(200, R"({"text":"Hello"})").delayed(300));
        m_window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(m_window->isShown(u"busyBlock"_s));
        QVERIFY(!m_window->item(u"transcribeButton"_s)->isEnabled());
        QVERIFY(!m_window->item(u"uploadButton"_s)->isEnabled());
        QVERIFY(!m_window->item(u"recordButton"_s)->isEnabled());
        QTRY_COMPARE(m_window->text(u"transcriptText"_s), u"Hello"_s);
        QVERIFY(m_window->isShown(u"resultCard"_s));

        const QByteArray body = transcriptions().first().body;
        // No language was stored in this test, so the request carries en, the default.
        QVERIFY(body.contains("name=\"language\"\r\n\r\nen\r\n"));
        QVERIFY(body.contains("filename=\"talk.wav\""));
        QVERIFY(body.contains(contentsOf(path)));

        // Choosing another file keeps the transcript until the next transcription starts.
        chooseFile(tone(u"other.wav"_s));
        QVERIFY(m_window->isShown(u"resultCard"_s));
        QVERIFY(m_window->item(u"transcribeButton"_s)->isEnabled());
    }

    void aLongFileNameIsCutOnOneLine() {
        QVERIFY(m_window->openScreen(u"/stt"_s));
        // The file does not exist, which is fine here because choosing it only shows its name.
        // That name has 304 characters, too many for one line.
        chooseFile(u"/home/user/Music/"_s + QString(300, u'n') + u".mp3"_s);
        QQuickItem *name = m_window->item(u"selectedFileName"_s);
        QVERIFY(name->property("truncated").toBool());
        QCOMPARE(name->property("lineCount").toInt(), 1);
    }

    // The first run succeeds with the reply from init(), so there is a transcript on show for the
    // failed second run to remove.
    void aFailureRemovesTheEarlierTranscript() {
        QVERIFY(m_window->openScreen(u"/stt"_s));
        chooseFile(tone(u"talk.wav"_s));
        m_window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(m_window->isShown(u"resultCard"_s));

        m_server->answer("/api/transcribe",
                         ScriptedResponse::text(404, "model missing", "text/plain"));
        m_window->tap(u"transcribeButton"_s);
        // The message joins the status code with the body of the reply, which follows on a second
        // line.
        QTRY_COMPARE(m_window->snackbarText(),
                     u"Transcription failed: ApiException: STT failed (404)\nmodel missing"_s);
        QTRY_VERIFY(!m_window->isShown(u"busyBlock"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));
        // The chosen file survives the failure, so the user can try again without picking it anew.
        QCOMPARE(m_window->text(u"selectedFileName"_s), u"talk.wav"_s);
        QVERIFY(m_window->item(u"transcribeButton"_s)->isEnabled());
    }

    void anEmptyTranscriptShowsNoResult() {
        m_server->answer("/api/transcribe", ScriptedResponse::json(200, R"({"text":""})"));
        QVERIFY(m_window->openScreen(u"/stt"_s));
        chooseFile(tone(u"quiet.wav"_s));
        m_window->tap(u"transcribeButton"_s);
        // The busy block is also hidden before the request starts, so waiting for it to vanish
        // means something only once the server has seen the request.
        QTRY_COMPARE(transcriptions().size(), 1);
        QTRY_VERIFY(!m_window->isShown(u"busyBlock"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));
        // An empty transcript is not treated as a failure either: no message appears.
        QCOMPARE(m_window->snackbarText(), QString());
    }

    // Names, transcripts and service errors come from outside and are never read as markup.
    void outsideTextShowsLiterally() {
        m_server->answer("/api/transcribe",
                         ScriptedResponse::json(200, R"({"text":"<i>Hello</i> &amp; bye"})"));
        QVERIFY(m_window->openScreen(u"/stt"_s));
        chooseFile(tone(u"<b>talk.wav"_s));
        QQuickItem *name = m_window->item(u"selectedFileName"_s);
        QCOMPARE(name->property("text").toString(), u"<b>talk.wav"_s);
        QVERIFY(showsAsWritten(name));

        m_window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(m_window->isShown(u"resultCard"_s));
        const QString transcript = u"<i>Hello</i> &amp; bye"_s;
        QQuickItem *shown = m_window->item(u"transcriptText"_s);
        QCOMPARE(shown->property("text").toString(), transcript);
        // The length counts the characters on show. As written the transcript has 22; read as
        // markup it would become "Hello & bye" with 11.
        QCOMPARE(shown->property("length").toInt(), transcript.size());

        // Goes straight to the app's message display, so the text does not depend on how the
        // screen words an error.
        m_window->app()->showMessage(u"<b>late</b>"_s);
        QQuickItem *message = m_window->item(u"snackbarText"_s);
        QTRY_COMPARE(message->property("text").toString(), u"<b>late</b>"_s);
        QVERIFY(showsAsWritten(message));
    }

    // The screen is closed the moment the user presses Back, although it takes a moment to slide
    // out: what arrives meanwhile is dropped.
    void aFailureAnsweredAfterBackShowsNothing() {
        QVERIFY(m_window->openScreen(u"/stt"_s));
        chooseFile(tone(u"talk.wav"_s));
        m_server->answer("/api/transcribe", ScriptedResponse::text(503, "late").delayed(100));
        m_window->tap(u"transcribeButton"_s);
        // Back must come after the request has gone out and before the delayed 503 arrives.
        // Leaving earlier would test a transcription that never reached the server.
        QTRY_COMPARE(transcriptions().size(), 1);
        QVERIFY(m_window->back());
        QVERIFY(clientCaughtUp(*m_server));
        QCOMPARE(m_window->snackbarText(), QString());
    }

    void aRecordingStoppedAfterBackIsNotSent() {
        auto recorder = std::make_shared<SlowStopRecorder>();
        // An existing file, so there would be something to send if the closed screen went on with
        // it.
        recorder->stopAnswer = tone(u"recorded.wav"_s);
        provideInstance<Recorder>(u"TestRecorder"_s, recorder);
        QVERIFY(m_window->openScreen(u"/stt"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop & Transcribe"_s);
        // Starts the slow stop; Back follows within its 100 ms, while the screen's coroutine is
        // still waiting for the file.
        m_window->tap(u"recordButton"_s);
        QVERIFY(m_window->back());
        // Reaching idle shows that the stop ran to its end although the screen was left, so the
        // microphone is not kept open.
        QTRY_COMPARE(m_window->app()->audio()->state(), RecordingState::idle);
        QVERIFY(clientCaughtUp(*m_server));
        QVERIFY(transcriptions().isEmpty());
    }

    void aClosedScreenDropsItsOutcomes() {
        m_server->answer("/api/transcribe", ScriptedResponse::text(503, "late").delayed(200));
        auto screen = std::make_unique<SttScreen>();
        // Settings are enough here: transcribing a file needs no audio provider.
        screen->setSettings(settings());
        bool heardAnything = false;
        connect(screen.get(), &SttScreen::changed, this, [&] { heardAnything = true; });
        connect(screen.get(), &SttScreen::transientMessage, this, [&] { heardAnything = true; });
        auto transcription = screen->transcribeFile(tone(u"talk.wav"_s));
        // The task has already run up to its first suspension, and signals from its start are
        // expected. Clearing the flag leaves only what is emitted from here on.
        heardAnything = false;
        screen.reset();
        // Runs the event loop until the task ends, which is after the late 503. The coroutine
        // outlives its screen here and must not touch it when it resumes.
        QCoro::waitFor(std::move(transcription));
        QVERIFY(!heardAnything);
    }

    void aRecordingStoppedAfterClosingIsNotSent() {
        auto recorder = std::make_shared<SlowStopRecorder>();
        recorder->stopAnswer = tone(u"recorded.wav"_s);
        // Declared before the screen, which gets a plain pointer to it, so the provider outlives
        // both the screen and the flow.
        AudioProvider audio(recorder, std::make_shared<ScriptedPlayer>());
        // With a recording already running, recordAndTranscribe() takes its stopping branch
        // instead of starting one.
        QCoro::waitFor(audio.startRecording());
        auto screen = std::make_unique<SttScreen>();
        screen->setSettings(settings());
        screen->setAudio(&audio);
        auto flow = screen->recordAndTranscribe();
        screen.reset();
        QCoro::waitFor(std::move(flow));
        // The stop was carried out despite the destroyed screen, and nothing was asked of the
        // recorder after it.
        QCOMPARE(recorder->calls.last(), u"stop"_s);
        QCOMPARE(audio.state(), RecordingState::idle);
        // The flow has ended, so any transcription it asked for has been seen and answered.
        QVERIFY(transcriptions().isEmpty());
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc file is included below, after the
// complete class.
ORVALIN_TEST_MAIN(TestSttScreen)
#include "tst_stt_screen.moc"
