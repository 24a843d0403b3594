#include "app/orvalin_app.h"
#include "app_window.h"
#include "provided_instance.h"
#include "providers/audio_provider.h"
#include "screens/voice_morph_screen.h"
#include "scripted_file_dialog.h"
#include "scripted_preference_store.h"
#include "scripted_recorder.h"
#include "test_main.h"
#include "wav_files.h"

#include <QCoroTimer>
#include <QElapsedTimer>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A recorder whose permission answer takes a moment, as a system prompt does.
class SlowPermissionRecorder : public ScriptedRecorder {
public:
    QCoro::Task<bool> hasPermission() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        ++answers;
        co_return co_await ScriptedRecorder::hasPermission();
    }
    int answers = 0;
};
} // namespace

// The voice morph screen in the real frame: real recording from the test machine's null
// microphone, real playback on its null output, and a scripted file-open dialog.
class TestVoiceMorphScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppWindow> m_window;
    std::shared_ptr<ScriptedFileDialog> m_dialog;
    QTemporaryDir m_files;

    bool enabled(const QString &name) { return m_window->item(name)->isEnabled(); }
    bool selected(const QString &effect) {
        return m_window->item(u"effect_"_s + effect)->property("selected").toBool();
    }
    QString snackbarText() {
        return m_window->item(u"snackbar"_s)->property("currentText").toString();
    }
    AudioProvider *audio() { return m_window->app()->audio(); }
    void chooseFile(const QString &path) {
        m_dialog->answer = path;
        m_window->tap(u"uploadButton"_s);
        QTRY_VERIFY(m_window->isShown(u"inputFileName"_s));
        QTRY_COMPARE(m_window->text(u"inputFileName"_s), path.section(u'/', -1));
    }
    void apply() {
        m_window->tap(u"applyButton"_s);
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Processing…"_s);
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
    }

private slots:
    void init() {
        m_window = std::make_unique<AppWindow>(std::make_shared<ScriptedPreferenceStore>());
        m_dialog = std::make_shared<ScriptedFileDialog>();
        provideInstance<FileOpenDialog>(u"TestFileOpenDialog"_s, m_dialog);
    }
    void cleanup() {
        if (m_window->app()->hasAudio() && audio()->isPlaying())
            QCoro::waitFor(audio()->stop());
        m_window.reset();
    }

    void firstOpening() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        for (const QString &effect :
             {u"echo"_s, u"deep"_s, u"chipmunk"_s, u"reverb"_s, u"whisper"_s})
            QVERIFY2(!selected(effect), qPrintable(effect));
        QVERIFY(selected(u"robot"_s));
        auto *shape =
            m_window->item(u"effect_robot"_s)->property("background").value<QQuickItem *>();
        const QColor fill = shape->property("color").value<QColor>();
        QCOMPARE(fill.rgb(), QColor(0x2196F3).rgb());
        QCOMPARE(qRound(fill.alphaF() * 100), 15);
        QCOMPARE(m_window->item(u"inputIcon"_s)->property("name").toString(), u"graphic_eq"_s);
        QCOMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
        QCOMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        QVERIFY(!enabled(u"applyButton"_s));
        QVERIFY(!m_window->isShown(u"inputFileName"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));

        // Square cells, three to a row, 8 apart.
        QQuickItem *robot = m_window->item(u"effect_robot"_s);
        QQuickItem *echo = m_window->item(u"effect_echo"_s);
        QCOMPARE(robot->width(), robot->height());
        QCOMPARE(echo->x() - robot->x(), robot->width() + 8);
        QCOMPARE(m_window->item(u"effect_chipmunk"_s)->y(), robot->height() + 8);
    }

    void selectingAnEffectMovesTheHighlight() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"effect_echo"_s);
        QTRY_VERIFY(selected(u"echo"_s));
        QVERIFY(!selected(u"robot"_s));
        QVERIFY(!enabled(u"applyButton"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));
    }

    void aRecordingBecomesTheInputAndApplyTakesOneSecond() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop"_s);
        QCOMPARE(m_window->item(u"inputIcon"_s)->property("name").toString(), u"mic"_s);
        // Some sound to keep: the length of the recording is the point of this wait.
        QTest::qWait(300);
        m_window->tap(u"recordButton"_s);
        QTRY_VERIFY(m_window->isShown(u"inputFileName"_s));
        QVERIFY(QRegularExpression(u"^recording_\\d+\\.wav$"_s)
                    .match(m_window->text(u"inputFileName"_s))
                    .hasMatch());
        QCOMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
        QVERIFY(enabled(u"applyButton"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));

        QElapsedTimer clock;
        clock.start();
        m_window->tap(u"applyButton"_s);
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Processing…"_s);
        QVERIFY(!enabled(u"applyButton"_s));
        QVERIFY(!enabled(u"recordButton"_s));
        QVERIFY(!enabled(u"uploadButton"_s));
        // The effect cards stay active while processing.
        m_window->tap(u"effect_deep"_s);
        QTRY_VERIFY(selected(u"deep"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));

        QTRY_VERIFY(m_window->isShown(u"resultCard"_s));
        QVERIFY(clock.elapsed() >= 950);
        QCOMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        QVERIFY(enabled(u"recordButton"_s));
        QVERIFY(enabled(u"uploadButton"_s));
    }

    void newInputRemovesTheResult() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        chooseFile(writeToneWav(m_files.filePath(u"first.wav"_s), 200));
        QCOMPARE(m_dialog->requests.first(),
                 (QStringList{u"aac"_s, u"midi"_s, u"mp3"_s, u"ogg"_s, u"wav"_s}));
        apply();
        QVERIFY(m_window->isShown(u"resultCard"_s));

        // Applying again keeps the result card through the second.
        m_window->tap(u"applyButton"_s);
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Processing…"_s);
        QVERIFY(m_window->isShown(u"resultCard"_s));
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        QVERIFY(m_window->isShown(u"resultCard"_s));

        m_window->tap(u"effect_whisper"_s);
        QTRY_VERIFY(selected(u"whisper"_s));
        QVERIFY(m_window->isShown(u"resultCard"_s));

        // A cancelled dialog changes nothing; a new file removes the result.
        m_dialog->answer.reset();
        m_window->tap(u"uploadButton"_s);
        QTRY_COMPARE(m_dialog->requests.size(), 2);
        // The screen can be left again once the dialog has closed without a choice.
        QTRY_VERIFY(m_window->item(u"backButton"_s)->isEnabled());
        QVERIFY(m_window->isShown(u"resultCard"_s));
        QCOMPARE(m_window->text(u"inputFileName"_s), u"first.wav"_s);

        chooseFile(writeToneWav(m_files.filePath(u"second.wav"_s), 200));
        QVERIFY(!m_window->isShown(u"resultCard"_s));
        QVERIFY(enabled(u"applyButton"_s));
    }

    void playAndPauseActOnTheSharedController() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        // Long enough that a loaded machine cannot play it through between two looks.
        const QString input = writeToneWav(m_files.filePath(u"tone.wav"_s), 6000);
        chooseFile(input);
        apply();

        m_window->tap(u"playPauseButton"_s);
        QTRY_VERIFY(audio()->isPlaying());
        QTRY_COMPARE(m_window->item(u"playPauseButton"_s)->property("iconName").toString(),
                     u"pause"_s);
        QCOMPARE(audio()->duration() / 100'000, qint64(60));
        m_window->tap(u"playPauseButton"_s);
        QTRY_VERIFY(!audio()->isPlaying());
        QCOMPARE(m_window->item(u"playPauseButton"_s)->property("iconName").toString(),
                 u"play_arrow"_s);

        // Audio started elsewhere shows here, and the button pauses it.
        audio()->playFile(writeToneWav(m_files.filePath(u"other.wav"_s), 6000));
        QTRY_COMPARE(m_window->item(u"playPauseButton"_s)->property("iconName").toString(),
                     u"pause"_s);
        m_window->tap(u"stopButton"_s);
        QTRY_VERIFY(!audio()->isPlaying());
        QTRY_COMPARE(audio()->position(), qint64(0));
    }

    void refusedPermissionStartsNothing() {
        auto recorder = std::make_shared<ScriptedRecorder>();
        recorder->permission = false;
        provideInstance<Recorder>(u"TestRecorder"_s, recorder);
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(snackbarText(), u"Microphone permission denied"_s);
        QCOMPARE(recorder->calls, QStringList{u"hasPermission"_s});
        QCOMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
    }

    // A refusal answered after Back (the screen is still sliding out) raises no message.
    void aRefusalAnsweredAfterBackShowsNothing() {
        auto recorder = std::make_shared<SlowPermissionRecorder>();
        recorder->permission = false;
        provideInstance<Recorder>(u"TestRecorder"_s, recorder);
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"recordButton"_s);
        QVERIFY(m_window->back());
        QTRY_COMPARE(recorder->calls, QStringList{u"hasPermission"_s});
        // The screen has the answer by the time the test sees it given.
        QTRY_COMPARE(recorder->answers, 1);
        QCOMPARE(snackbarText(), QString());
    }

    void aClosedScreenDropsTheResult() {
        auto screen = std::make_unique<VoiceMorphScreen>();
        m_dialog->answer = writeToneWav(m_files.filePath(u"tone.wav"_s), 200);
        QCoro::waitFor(screen->pickFile());
        QCOMPARE(screen->inputPath(), m_dialog->answer);
        bool heardAnything = false;
        connect(screen.get(), &VoiceMorphScreen::changed, this, [&] { heardAnything = true; });
        connect(screen.get(), &VoiceMorphScreen::transientMessage, this,
                [&] { heardAnything = true; });
        auto applying = screen->applyEffect();
        QVERIFY(screen->isProcessing());
        heardAnything = false;
        screen.reset();
        QCoro::waitFor(std::move(applying));
        QVERIFY(!heardAnything);
    }
};

ORVALIN_TEST_MAIN(TestVoiceMorphScreen)
#include "tst_voice_morph_screen.moc"
