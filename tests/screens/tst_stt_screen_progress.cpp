/*
 * Follows a transcription while it runs, from the steps of the upload through progress and
 * segments to the final transcript, and checks what cancelling or leaving does to the connection.
 * For this the local server holds its reply open and the test feeds it JSON lines one chunk at a
 * time, so a state can be checked before the next line is sent. States are read from the window's
 * items and from the SttScreen behind them. The screen is already open when a test begins, but the
 * server has no transcription reply yet: a test sets one before it taps Transcribe. The last case
 * plays the transcribed file through the audio provider.
 */
#include "app/orvalin_app.h"
#include "app_window.h"
#include "local_http_server.h"
#include "provided_instance.h"
#include "providers/audio_provider.h"
#include "providers/settings_provider.h"
#include "screens/stt_screen.h"
#include "scripted_file_dialog.h"
#include "scripted_preference_store.h"
#include "services/api_service.h"
#include "test_main.h"
#include "wav_files.h"

#include <QAccessible>
#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {

// Marks a reply made of one JSON object per line, unlike the single object that
// ScriptedResponse::json() sends.
const QByteArray lineStream = "application/x-ndjson; charset=utf-8";

// progressLine(83.4, 2400) gives {"progress":{"done":83.4,"total":2400}} and a newline, which ends
// the message. Both numbers are seconds, written with at most six significant digits.
QByteArray progressLine(double done, double total) {
    return R"({"progress":{"done":)" + QByteArray::number(done) + R"(,"total":)"
           + QByteArray::number(total) + "}}\n";
}

// segmentJson(0.5, 2.0, "hello") gives {"start":0.5,"end":2,"text":"hello"}. It has no newline, so
// it fits both into a line of its own and into the array of the final result. The text goes in
// unescaped and must hold no quotes or backslashes.
QByteArray segmentJson(double start, double end, const QByteArray &text) {
    return R"({"start":)" + QByteArray::number(start) + R"(,"end":)" + QByteArray::number(end)
           + R"(,"text":")" + text + "\"}";
}

} // namespace

// The speech-to-text screen in the real frame while a transcription runs: its progress, the
// segments as they come, Cancel and Back against a local service, and the timed transcript
// played through the real player.
class TestSttScreenProgress : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> m_server;
    std::unique_ptr<AppWindow> m_window;
    std::shared_ptr<ScriptedFileDialog> m_dialog;
    QTemporaryDir m_files;

    // Looked up at every call, because the current screen changes after Back. The window owns the
    // object; use it only while the speech-to-text screen is on top.
    SttScreen *screen() { return m_window->currentScreen()->findChild<SttScreen *>(); }
    QString progressText() { return m_window->text(u"progressText"_s); }
    void chooseFile(const QString &path) {
        // Set before the tap that opens the dialog, and followed by a wait, since the choice
        // arrives through the event loop.
        m_dialog->answer = path;
        m_window->tap(u"uploadButton"_s);
        QTRY_COMPARE(m_window->item(u"selectedFileName"_s)->property("text").toString(),
                     QFileInfo(path).fileName());
    }
    // The screen is ready for the next transcription of the same file.
    void checkReadyWith(const QString &path) {
        // The busy block is polled first; when it has gone the run is over and the rest can be
        // compared at once. The hidden result card means that segments which had already arrived
        // were dropped too.
        QTRY_VERIFY(!m_window->isShown(u"busyBlock"_s));
        QCOMPARE(m_window->text(u"selectedFileName"_s), QFileInfo(path).fileName());
        QVERIFY(m_window->item(u"transcribeButton"_s)->isEnabled());
        QVERIFY(m_window->item(u"uploadButton"_s)->isEnabled());
        QVERIFY(m_window->item(u"recordButton"_s)->isEnabled());
        QVERIFY(!m_window->isShown(u"resultCard"_s));
    }

private slots:
    void init() {
        m_server = std::make_unique<LocalHttpServer>();
        m_window = std::make_unique<AppWindow>(std::make_shared<ScriptedPreferenceStore>());
        QTRY_COMPARE(m_window->app()->settings()->sttUrl(), SettingsProvider::defaultSttUrl());
        ApiService::sttBaseUrl = m_server->url();
        m_dialog = std::make_shared<ScriptedFileDialog>();
        provideInstance<FileOpenDialog>(u"TestFileOpenDialog"_s, m_dialog);
        // Comes last, when the server address and the dialog are in place for the screen to use.
        QVERIFY(m_window->openScreen(u"/stt"_s));
    }
    void cleanup() {
        m_window.reset();
        m_server.reset();
    }

    void progressAndSegmentsShowAsTheyCome() {
        // The server takes the request and then keeps the reply open until endChunks(), so the
        // test decides when the next line arrives.
        m_server->answer("/api/transcribe", ScriptedResponse::held(200, lineStream));
        // Large enough for the upload to be seen going out in steps.
        const QString path = m_files.filePath(u"lecture.wav"_s);
        {
            QFile file(path);
            // Resizing makes a file of 48 * 1048576 = 50331648 zero bytes without writing them. It
            // is no real WAV, which does not matter because the server's replies are scripted.
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(qint64(48) << 20));
        }
        chooseFile(path);
        QStringList uploadTexts;
        // The upload's steps pass too quickly to be polled, so they are collected from the signal
        // as they happen.
        connect(screen(), &SttScreen::progressChanged, this, [&] {
            if (screen()->progressText().startsWith(u"Uploading"_s))
                uploadTexts.append(screen()->progressText());
        });

        m_window->tap(u"transcribeButton"_s);
        // Once the server is holding the reply the upload is over, and the list of upload texts is
        // complete.
        QTRY_VERIFY(m_server->holding());
        QVERIFY(uploadTexts.size() >= 2);
        // The pattern accepts 1 to 99 percent, so 0 and 100 alone do not pass: a step in the
        // middle must have been shown.
        QVERIFY2(uploadTexts.filter(QRegularExpression(u"^Uploading… [1-9][0-9]? %$"_s)).size() > 0,
                 qPrintable(uploadTexts.join(u", "_s)));
        // The upload is done but no progress line has come, so there is no total to measure
        // against. A spinner stands in for the bar until then.
        QTRY_COMPARE(progressText(), u"Transcribing…"_s);
        QVERIFY(m_window->isShown(u"progressSpinner"_s));
        QVERIFY(!m_window->isShown(u"progressBar"_s));
        QVERIFY(m_window->isShown(u"cancelButton"_s));
        QVERIFY(!m_window->item(u"recordButton"_s)->isEnabled());
        QVERIFY(!m_window->item(u"uploadButton"_s)->isEnabled());
        QVERIFY(!m_window->item(u"transcribeButton"_s)->isEnabled());

        m_server->sendChunk(progressLine(83.4, 2400));
        // Times are cut to whole seconds: 83.4 becomes 1:23, and 2400 is 40:00.
        QTRY_COMPARE(progressText(), u"Transcribing… 1:23 of 40:00"_s);
        QQuickItem *bar = m_window->item(u"progressBar"_s);
        QVERIFY(bar->isVisible());
        QVERIFY(!m_window->isShown(u"progressSpinner"_s));
        const double first = bar->property("value").toDouble();
        // The bar runs from 0 to 1 and uses the uncut figures: 83.4 / 2400 = 0.03475.
        QVERIFY(qAbs(first - 83.4 / 2400) < 1e-6);
        // Qt 6.4 gives a progress bar no value interface, so its name carries the figures.
        QAccessibleInterface *barAccessible = QAccessible::queryAccessibleInterface(bar);
        QCOMPARE(barAccessible->role(), QAccessible::ProgressBar);
        QCOMPARE(barAccessible->text(QAccessible::Name), u"Transcribing… 1:23 of 40:00"_s);
        // Progress alone opens no result card; the first segment does.
        QVERIFY(!m_window->isShown(u"resultCard"_s));

        m_server->sendChunk("{\"segment\":" + segmentJson(0.5, 2.0, "good morning") + "}\n");
        QTRY_VERIFY(m_window->isShown(u"resultCard"_s));
        QVERIFY(m_window->isShown(u"busyBlock"_s));
        // The list lays its rows out on the next frame.
        QTRY_VERIFY(AppWindow::findIn(m_window->frame(), u"segmentTime0"_s));
        // The start of 0.5 s is cut to 0:00, not rounded up to 0:01.
        QCOMPARE(m_window->text(u"segmentTime0"_s), u"0:00"_s);
        QCOMPARE(m_window->text(u"segmentText0"_s), u"good morning"_s);
        QCOMPARE(QAccessible::queryAccessibleInterface(m_window->item(u"segmentTime0"_s))
                     ->text(QAccessible::Name),
                 u"Play from 0:00"_s);
        // While segments are on show the plain transcript stays hidden, so the text does not
        // appear twice.
        QVERIFY(!m_window->isShown(u"transcriptText"_s));

        // Two lines in one chunk: the client has to split at newlines, not at the borders of what
        // it receives. The segment's start of 725.2 s is 12 * 60 + 5 whole seconds, hence 12:05
        // below.
        m_server->sendChunk(progressLine(725.0, 2400)
                            + "{\"segment\":" + segmentJson(725.2, 727.0, "and welcome") + "}\n");
        QTRY_COMPARE(progressText(), u"Transcribing… 12:05 of 40:00"_s);
        QVERIFY(bar->property("value").toDouble() > first);
        QTRY_VERIFY(AppWindow::findIn(m_window->frame(), u"segmentTime1"_s));
        QCOMPARE(m_window->text(u"segmentTime1"_s), u"12:05"_s);

        // The closing line repeats both segments along with the full text and the duration.
        m_server->sendChunk(R"({"text":"good morning and welcome","duration":2400.0,"segments":[)"
                            + segmentJson(0.5, 2.0, "good morning") + ","
                            + segmentJson(725.2, 727.0, "and welcome") + "]}\n");
        m_server->endChunks();
        QTRY_VERIFY(!m_window->isShown(u"busyBlock"_s));
        QVERIFY(m_window->isShown(u"timedTranscript"_s));
        // Still two rows: the final list takes the place of the segments received on the way
        // instead of being added to them, which would make four.
        QCOMPARE(screen()->segments()->rowCount(), 2);
        QCOMPARE(screen()->transcription(), u"good morning and welcome"_s);

        // Copy, and Ctrl+C without a selection, give the text without times.
        QGuiApplication::clipboard()->clear();
        m_window->tap(u"copyButton"_s);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"good morning and welcome"_s);
        // Emptied again, or the comparison after Ctrl+C would pass on what the Copy button left
        // there.
        QGuiApplication::clipboard()->clear();
        m_window->view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_window->view()));
        QTest::keySequence(&m_window->view(), QKeySequence::Copy);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"good morning and welcome"_s);
    }

    // The moment chooses the size of the file, when the run is ended and by which control. Two
    // rows stay on the screen and two leave it, so the expected outcome differs.
    void cancelClosesTheConnection_data() {
        QTest::addColumn<QString>("moment");
        QTest::newRow("Cancel during the upload") << u"upload"_s;
        QTest::newRow("Cancel while the service works") << u"work"_s;
        QTest::newRow("Back while the service works") << u"back"_s;
        QTest::newRow("Escape while the service works") << u"escape"_s;
    }

    void cancelClosesTheConnection() {
        QFETCH(QString, moment);
        m_server->answer("/api/transcribe", ScriptedResponse::held(200, lineStream));
        const QString path = m_files.filePath(u"talk.wav"_s);
        {
            QFile file(path);
            // 256 * 1048576 = 268435456 bytes keep the upload going long enough to be interrupted.
            // The other moments come after the upload, so 4096 bytes do.
            const qint64 size = moment == "upload"_L1 ? qint64(256) << 20 : 4096;
            QVERIFY(file.open(QIODevice::WriteOnly) && file.resize(size));
        }
        chooseFile(path);
        if (moment == "upload"_L1) {
            // Pressed the moment the upload is seen under way.
            QQuickItem *cancel = m_window->item(u"cancelButton"_s);
            // Once the service has taken the connection: before that, the bytes counted as
            // sent may still be waiting in the system's buffers for it.
            connect(screen(), &SttScreen::progressChanged, this, [this, cancel] {
                // The space in " 0 %" matters: it rules out "Uploading… 0 %" but lets "Uploading…
                // 10 %" pass, which also ends in "0 %".
                if (m_server->acceptedConnections() == 1
                    && screen()->progressText().startsWith(u"Uploading… "_s)
                    && !screen()->progressText().endsWith(u" 0 %"_s))
                    QMetaObject::invokeMethod(cancel, "clicked");
            });
        }
        m_window->tap(u"transcribeButton"_s);
        if (moment != "upload"_L1) {
            QTRY_VERIFY(m_server->holding());
            // Puts a segment on show before the run is ended, so there is a partial result for the
            // cancelled screen to clear away.
            m_server->sendChunk(progressLine(10, 600)
                                + "{\"segment\":" + segmentJson(0.5, 2.0, "hello") + "}\n");
            QTRY_VERIFY(m_window->isShown(u"resultCard"_s));
        }
        if (moment == "work"_L1) {
            // From the keyboard, as a user who tabbed to it.
            m_window->view().requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&m_window->view()));
            // Focus has to be on the button for Space to press it; the key goes to whatever item
            // holds the focus.
            m_window->item(u"cancelButton"_s)->forceActiveFocus(Qt::TabFocusReason);
            QTest::keyClick(&m_window->view(), Qt::Key_Space);
        } else if (moment == "back"_L1)
            QVERIFY(m_window->back());
        else if (moment == "escape"_L1) {
            // Shortcuts reach only the active window.
            m_window->view().requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&m_window->view()));
            QTest::keyClick(&m_window->view(), Qt::Key_Escape);
        }

        // A count of zero open connections also holds before the client has connected. Waiting for
        // the run to end first keeps the next check from passing too early.
        if (moment == "upload"_L1)
            QTRY_VERIFY(!screen()->isTranscribing());
        // Seen from the server: ending the run must close the connection, not merely hide the
        // progress while the service works on.
        QTRY_COMPARE(m_server->openConnections(), 0);
        // One connection in total, so the cancelled request was not tried again.
        QCOMPARE(m_server->acceptedConnections(), 1);
        QVERIFY(m_server->requests().size() <= 1);
        // An upload cut short never becomes a complete request, so the server has none to list.
        if (moment == "upload"_L1)
            QVERIFY(m_server->requests().isEmpty());
        if (moment == "upload"_L1 || moment == "work"_L1) {
            QTRY_COMPARE(m_window->snackbarText(), u"Transcription cancelled"_s);
            checkReadyWith(path);
        } else {
            // One screen is left on the stack, so the speech-to-text screen is gone.
            QTRY_COMPARE(m_window->depth(), 1);
            // The outcome belongs to a screen that has gone: nothing is said.
            QCOMPARE(m_window->snackbarText(), QString());
        }
    }

    // A service that answers with one JSON object without segments gives the plain text view, with
    // no times and no playback controls.
    void aPlainServiceGivesTodaysTranscript() {
        m_server->answer("/api/transcribe", ScriptedResponse::json(200, R"({"text":"Hello"})"));
        chooseFile(writeToneWav(m_files.filePath(u"hello.wav"_s), 200));
        m_window->tap(u"transcribeButton"_s);
        QTRY_COMPARE(m_window->text(u"transcriptText"_s), u"Hello"_s);
        QVERIFY(m_window->isShown(u"transcriptText"_s));
        QVERIFY(!m_window->isShown(u"timedTranscript"_s));
        QVERIFY(!AppWindow::findIn(m_window->frame(), u"segmentTime0"_s));
        QVERIFY(!m_window->isShown(u"transcriptPlayback"_s));
    }

    // The time of a segment plays the transcribed file from there through the real player, and
    // the segment under the playhead is marked.
    void aTimePlaysTheFileFromThere() {
        // The tone has to last beyond the chosen segment, which starts at 4.25 s, so that playback
        // can begin there and go on.
        const QString path = writeToneWav(m_files.filePath(u"tone.wav"_s), 8000);
        m_server->answer("/api/transcribe",
                         ScriptedResponse::json(200, R"({"text":"one two three","segments":[)"
                                                         + segmentJson(0.2, 1.8, "one") + ","
                                                         + segmentJson(2.0, 3.8, "two") + ","
                                                         + segmentJson(4.25, 6.0, "three") + "]}"));
        chooseFile(path);
        m_window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(m_window->isShown(u"timedTranscript"_s));
        QTRY_VERIFY(AppWindow::findIn(m_window->frame(), u"segmentTime2"_s));
        QCOMPARE(m_window->text(u"segmentTime2"_s), u"0:04"_s);
        // The controls stay hidden until playback starts, even though a timed transcript is on
        // show.
        QVERIFY(!m_window->isShown(u"transcriptPlayback"_s));

        AudioProvider *audio = m_window->app()->audio();
        QList<qint64> positions;
        // Positions are noted at every change while playing. Polling later would miss the first
        // ones, which show where playback began.
        connect(audio, &AudioProvider::changed, this, [&] {
            if (audio->isPlaying())
                positions.append(audio->position());
        });
        // Enter on the focused time button, as from the keyboard.
        QQuickItem *time = m_window->item(u"segmentTime2"_s);
        time->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&m_window->view(), Qt::Key_Return);
        // Segments are counted from zero, so 2 is the third one, "three", whose time button was
        // pressed.
        QTRY_COMPARE(screen()->playingSegment(), 2);
        QVERIFY(audio->isPlaying());
        QVERIFY(m_window->isShown(u"transcriptPlayback"_s));
        // The first position past the segment's start is within 0.1 s of it.
        const auto reached = std::find_if(positions.begin(), positions.end(),
                                          [](qint64 position) { return position >= 4'150'000; });
        QVERIFY(reached != positions.end());
        // Positions are in microseconds, so the start of 4.25 s is 4'250'000 and the accepted
        // range is 4'150'000 to 4'350'000. Smaller values, reported before the jump takes effect,
        // are passed over by the search.
        QVERIFY2(*reached <= 4'350'000, qPrintable(QString::number(*reached)));

        // Pausing comes first and then Stop, which has to work from the paused state as well.
        m_window->tap(u"playPauseButton"_s);
        QTRY_VERIFY(!audio->isPlaying());
        m_window->tap(u"stopButton"_s);
        QTRY_VERIFY(!m_window->isShown(u"transcriptPlayback"_s));
        // With playback stopped no segment is marked, which is given as -1.
        QCOMPARE(screen()->playingSegment(), -1);
    }
};

// Supplies the program's main(). The moc file follows because the Q_OBJECT class is defined in
// this .cpp.
ORVALIN_TEST_MAIN(TestSttScreenProgress)
#include "tst_stt_screen_progress.moc"
