/*
 * Drives the speech-to-text screen in a full application window against a running service process.
 * The service and one long lecture recording are made once and shared, while each test gets a
 * fresh window, preference store and file dialog. A test picks a file through the scripted dialog,
 * taps the transcribe button and watches the screen's progress signal, its segments and the
 * snackbar. The tests that stop the work also compare the service's count of logged transcriptions
 * before and after, which shows that the request ended there and not just on the screen.
 */
#include "app/orvalin_app.h"
#include "app_window.h"
#include "provided_instance.h"
#include "providers/settings_provider.h"
#include "recording_builder.h"
#include "screens/stt_screen.h"
#include "scripted_file_dialog.h"
#include "scripted_preference_store.h"
#include "speechd_process.h"
#include "test_main.h"

#include <QFileInfo>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

const QString testData = u"/usr/share/pocketsphinx/test/data/"_s;

} // namespace

// The speech-to-text screen against the real local service: progress that moves, segments that
// arrive before the end, and Cancel or Back that end the service's work on the recording.
class TestSttScreenOnService : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    // Shared by all tests, so its log keeps growing; a test takes the count at its start and looks
    // for the difference.
    std::unique_ptr<SpeechdProcess> m_service;
    std::unique_ptr<AppWindow> m_window;
    std::shared_ptr<ScriptedFileDialog> m_dialog;
    QString m_lecture;

    // Searches below the screen on top of the stack at each call, so use it only while the
    // speech-to-text screen is there.
    SttScreen *screen() { return m_window->currentScreen()->findChild<SttScreen *>(); }
    // The answer is set before the tap, because the tap is what asks the dialog for a file. A
    // failed check returns from this helper only; the calling test runs on with the failure
    // recorded.
    void chooseFile(const QString &path) {
        m_dialog->answer = path;
        m_window->tap(u"uploadButton"_s);
        QTRY_COMPARE(m_window->text(u"selectedFileName"_s), QFileInfo(path).fileName());
    }
    // Key events go to the focus item of an active window, so the window is activated before the
    // item gets the focus.
    void pressFromTheKeyboard(const QString &objectName) {
        m_window->view().requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(&m_window->view()));
        m_window->item(objectName)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&m_window->view(), Qt::Key_Space);
    }

private slots:
    void initTestCase() {
        m_service = std::make_unique<SpeechdProcess>();
        QVERIFY2(!m_service->url().isEmpty(), m_service->log().constData());
        // Some minutes of a reading with pauses: long enough for several steps of progress.
        m_lecture = m_files.filePath(u"lecture.wav"_s);
        RecordingBuilder lecture(m_lecture);
        const QStringList clips{
            testData + u"librivox/sense_and_sensibility_01_austen_64kb-0870.wav"_s,
            testData + u"librivox/sense_and_sensibility_01_austen_64kb-0880.wav"_s,
            testData + u"librivox/sense_and_sensibility_01_austen_64kb-0890.wav"_s};
        // The length is checked only between rounds of three clips, so the recording may run
        // somewhat past 180 seconds. A clip that cannot be appended fails the test here instead of
        // looping on a recording that does not grow.
        while (lecture.seconds() < 180) {
            for (const QString &clip : clips)
                QVERIFY(lecture.appendClip(clip) && lecture.appendSilence(1.5));
        }
        QVERIFY(lecture.finish());
    }
    void init() {
        m_window = std::make_unique<AppWindow>(std::make_shared<ScriptedPreferenceStore>());
        QTRY_COMPARE(m_window->app()->settings()->sttUrl(), SettingsProvider::defaultSttUrl());
        m_service->serveTheApp();
        m_dialog = std::make_shared<ScriptedFileDialog>();
        // The AppWindow constructor clears the plugin registry, so the dialog is provided after
        // the window is made and before the screen opens.
        provideInstance<FileOpenDialog>(u"TestFileOpenDialog"_s, m_dialog);
        QVERIFY(m_window->openScreen(u"/stt"_s));
    }
    // Without this, init would build the new window before its assignment destroyed the old one,
    // and the old destructor would then send the shared router back under the new window.
    void cleanup() { m_window.reset(); }

    void progressMovesAndSegmentsArriveBeforeTheEnd() {
        chooseFile(m_lecture);
        QStringList stages;
        // The segments shown at each step of the work, by seconds done.
        QList<std::pair<int, int>> segmentsAt;
        connect(screen(), &SttScreen::progressChanged, this, [&] {
            const QString stage = screen()->progressText();
            stages.append(stage);
            // Reads only the time done: "Transcribing… 1:05 of 3:02" is stored as 65 seconds,
            // together with the number of segments shown at that moment.
            static const QRegularExpression working(u"^Transcribing… (\\d+):(\\d\\d) of "_s);
            if (const auto match = working.match(stage); match.hasMatch()) {
                segmentsAt.append({match.captured(1).toInt() * 60 + match.captured(2).toInt(),
                                   screen()->segments()->rowCount()});
            }
        });
        m_window->tap(u"transcribeButton"_s);
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->isTranscribing(), 600'000);

        // The end of the work alone does not prove success, so a message in the snackbar fails the
        // test and is printed.
        QVERIFY2(m_window->snackbarText().isEmpty(), qPrintable(m_window->snackbarText()));
        QVERIFY(!stages.filter(QRegularExpression(u"^Uploading… [0-9]+ %$"_s)).isEmpty());
        QVERIFY2(segmentsAt.size() >= 3, qPrintable(stages.join(u", "_s).right(400)));
        // Pairs compare by seconds first and by segment count second: time may never step back,
        // and within one second the count may not shrink.
        QVERIFY(std::ranges::is_sorted(segmentsAt));
        // Takes 176,400 bytes of file for each second: 31,752,000 bytes count as 180 seconds, so
        // some segment must show before second 90.
        const int total = int(QFileInfo(m_lecture).size() / (44100 * 4));
        QVERIFY(std::ranges::any_of(segmentsAt, [total](const auto &step) {
            return step.first < total / 2 && step.second > 0;
        }));

        QVERIFY(screen()->segments()->rowCount() > 3);
        QVERIFY(m_window->isShown(u"timedTranscript"_s));
        QStringList lines;
        for (const TranscriptSegment &segment : screen()->segments()->segments())
            lines.append(segment.text);
        QCOMPARE(screen()->transcription(), lines.join(u' '));
    }

    void leavingTheWorkEndsItOnTheService_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Cancel during the work") << u"cancel"_s;
        QTest::newRow("Back during the work") << u"back"_s;
    }

    void leavingTheWorkEndsItOnTheService() {
        QFETCH(QString, how);
        const qsizetype loggedBefore = m_service->transcriptionsLogged();
        chooseFile(m_lecture);
        m_window->tap(u"transcribeButton"_s);
        // The word "of" comes with the transcribing times, not with the upload percentages, so the
        // work is past the upload here.
        QTRY_VERIFY_WITH_TIMEOUT(screen()->progressText().contains(u" of "_s), 60'000);
        QVERIFY(screen()->isTranscribing());

        if (how == "cancel"_L1) {
            pressFromTheKeyboard(u"cancelButton"_s);
            QTRY_COMPARE(m_window->snackbarText(), u"Transcription cancelled"_s);
            QVERIFY(!screen()->isTranscribing());
            // A cancelled recording stays selected and can be started again without choosing it
            // anew.
            QCOMPARE(m_window->text(u"selectedFileName"_s), u"lecture.wav"_s);
            QVERIFY(m_window->item(u"transcribeButton"_s)->isEnabled());
        } else {
            QVERIFY(m_window->back());
        }
        // The service ends the request long before three minutes of speech would be done.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->transcriptionsLogged(), loggedBefore + 1, 10'000);
    }

    void cancelDuringTheUploadEndsTheRequestUnanswered() {
        // Silence is quick to build and slow enough to send to be caught under way.
        const QString path = m_files.filePath(u"long silence.wav"_s);
        RecordingBuilder silence(path);
        QVERIFY(silence.appendSilence(40 * 60));
        QVERIFY(silence.finish());
        const qsizetype loggedBefore = m_service->transcriptionsLogged();
        chooseFile(path);
        bool pressed = false;
        connect(screen(), &SttScreen::progressChanged, this, [&] {
            // Waits for a percentage above zero. The leading space in the ending matters: "10 %"
            // does not match it, while "0 %" on its own does.
            if (!pressed && screen()->progressText().startsWith(u"Uploading… "_s)
                && !screen()->progressText().endsWith(u" 0 %"_s)) {
                // Set before the click, so that a progress change raised by the cancelling itself
                // cannot click a second time.
                pressed = true;
                QMetaObject::invokeMethod(m_window->item(u"cancelButton"_s), "clicked");
            }
        });
        m_window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(pressed);
        QTRY_COMPARE(m_window->snackbarText(), u"Transcription cancelled"_s);
        QCOMPARE(m_window->text(u"selectedFileName"_s), u"long silence.wav"_s);
        // The service saw the upload end part way and answered nothing.
        QTRY_COMPARE_WITH_TIMEOUT(m_service->transcriptionsLogged(), loggedBefore + 1, 10'000);
        QVERIFY(m_service->log().trimmed().split('\n').last().contains(" 0 0 "));
    }
};

ORVALIN_TEST_MAIN(TestSttScreenOnService)
#include "tst_stt_screen_on_service.moc"
