#include "app/orvalin_app.h"
#include "app_window.h"
#include "documents_folder.h"
#include "file_size_limit.h"
#include "provided_instance.h"
#include "providers/audio_provider.h"
#include "read_only_folder.h"
#include "screens/morph_work.h"
#include "screens/voice_morph_screen.h"
#include "scripted_file_dialog.h"
#include "scripted_preference_store.h"
#include "scripted_recorder.h"
#include "scripted_voice_monitor.h"
#include "test_main.h"
#include "wav_files.h"

#include <QCoroTimer>
#include <QCryptographicHash>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;

namespace {
// A recorder whose permission answer takes a moment, as a system prompt does.
class SlowPermissionRecorder : public ScriptedRecorder {
public:
    // The base class records the call after the wait, so a test can press Back in the 100 ms
    // before the refusal exists.
    QCoro::Task<bool> hasPermission() override {
        co_await QCoro::sleepFor(std::chrono::milliseconds(100));
        ++answers;
        co_return co_await ScriptedRecorder::hasPermission();
    }
    // Goes up after the wait, right before the base class is asked.
    int answers = 0;
};

// Matches names that start with morph_. The checks for leftovers filter documentsEntries()
// instead, which finds "morph" anywhere in a name.
QStringList morphFiles() {
    return QDir(documentsPath()).entryList({u"morph_*"_s}, QDir::Files | QDir::Hidden);
}

// Feeds the file to the hash as a stream, so a long recording is not held in memory as a whole. A
// file that cannot be opened gives an empty array.
QByteArray sha256(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// A whole 16-bit PCM WAV of the tone files' format: the header's sizes match the file's.
void verifyWholeWav(const QString &path, double minimumSeconds) {
    const std::optional<WavHeader> header = readWavHeader(path);
    // A failed check returns from this helper alone: the calling slot goes on, though the test
    // counts as failed. It also guards the uses of header below.
    QVERIFY2(header, qPrintable(path));
    QCOMPARE(header->audioFormat, 1);
    QCOMPARE(header->bitsPerSample, 16);
    QCOMPARE(header->channels, 2);
    QCOMPARE(header->sampleRate, 44100u);
    // The sound data must end exactly where the file does. A file cut short, or a header whose
    // sizes were not filled in at the end, fails here.
    QCOMPARE(header->fileSize, header->dataOffset + header->dataSize);
    // The RIFF size leaves out the first 8 bytes, which are the tag and the size field itself.
    QCOMPARE(qint64(header->riffSize), header->fileSize - 8);
    // Two channels of two bytes make 4 bytes a frame, at 44100 frames a second. For 19.9 s the
    // data must hold at least 877'590 frames, or 3'510'360 bytes.
    QVERIFY(header->dataSize / 4.0 / 44100 >= minimumSeconds);
}
} // namespace

// The voice morph screen in the real frame: real recording from the test machine's null
// microphone, real playback on its null output, and a scripted file-open dialog.
class TestVoiceMorphScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<AppWindow> m_window;
    // Shared with the provided instance: a case sets the answer here before the screen asks, and
    // reads the requests afterwards.
    std::shared_ptr<ScriptedFileDialog> m_dialog;
    std::shared_ptr<ScriptedVoiceMonitor> m_monitor;
    // Inputs are written here and not to the documents folder, so they do not count as results.
    // The folder lasts for the whole test object, and a later case overwrites an input of the same
    // name.
    QTemporaryDir m_files;

    bool enabled(const QString &name) { return m_window->item(name)->isEnabled(); }
    bool selected(const QString &effect) {
        return m_window->item(u"effect_"_s + effect)->property("selected").toBool();
    }
    AudioProvider *audio() { return m_window->app()->audio(); }
    // The answer must be in place before the tap. The end is recognised by the shown name, the
    // part after the last slash, so the new file's name has to differ from the one on display;
    // otherwise the old name would satisfy the wait.
    void chooseFile(const QString &path) {
        m_dialog->answer = path;
        m_window->tap(u"uploadButton"_s);
        QTRY_VERIFY(m_window->isShown(u"inputFileName"_s));
        QTRY_COMPARE(m_window->text(u"inputFileName"_s), path.section(u'/', -1));
    }
    // Looks the controller up in the current screen's object tree. Ask again after a change of
    // screen, as the pointer does not outlive its screen.
    VoiceMorphScreen *screen() {
        return m_window->currentScreen()->findChild<VoiceMorphScreen *>();
    }
    // Applies the selected effect and waits for its new file.
    void apply() {
        // Counted before the tap, since a short input may be done soon after it.
        const qsizetype before = morphFiles().size();
        m_window->tap(u"applyButton"_s);
        QTRY_COMPARE(morphFiles().size(), before + 1);
        // The new file can appear before the screen has left its busy state, so the label is
        // awaited as well. Without this a following tap could meet a disabled button.
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        QVERIFY(m_window->isShown(u"resultCard"_s));
    }

private slots:
    void init() {
        // Each case counts the files it makes.
        QDir(documentsPath()).removeRecursively();
        m_window = std::make_unique<AppWindow>(std::make_shared<ScriptedPreferenceStore>());
        m_dialog = std::make_shared<ScriptedFileDialog>();
        // Provided before a case opens the screen, so the screen meets the scripted dialog and
        // monitor from the start.
        provideInstance<FileOpenDialog>(u"TestFileOpenDialog"_s, m_dialog);
        m_monitor = std::make_shared<ScriptedVoiceMonitor>();
        provideInstance<VoiceMonitor>(u"TestVoiceMonitor"_s, m_monitor);
    }
    void cleanup() {
        // hasAudio() is asked first, so that a case without sound does not reach for the player
        // just to stop it.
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
        // rgb() reports the colour as opaque, so the hue is compared here and the opacity
        // separately. The opacity is rounded to whole percent because a colour stores it with
        // limited precision.
        QCOMPARE(fill.rgb(), QColor(0x2196F3).rgb());
        QCOMPARE(qRound(fill.alphaF() * 100), 15);
        QCOMPARE(m_window->item(u"inputIcon"_s)->property("name").toString(), u"graphic_eq"_s);
        QCOMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
        QCOMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        // There is no input yet, and a selected effect alone does not enable the button.
        QVERIFY(!enabled(u"applyButton"_s));
        QVERIFY(!m_window->isShown(u"inputFileName"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));
        QVERIFY(!m_window->item(u"monitorSwitch"_s)->property("checked").toBool());
        QVERIFY(!m_window->isShown(u"monitorHint"_s));

        // Square cells, three to a row, 8 apart.
        QQuickItem *robot = m_window->item(u"effect_robot"_s);
        QQuickItem *echo = m_window->item(u"effect_echo"_s);
        QCOMPARE(robot->width(), robot->height());
        // Echo is the right-hand neighbour of robot: one cell width plus the gap. Chipmunk opens
        // the second row, one cell height plus the gap down.
        QCOMPARE(echo->x() - robot->x(), robot->width() + 8);
        QCOMPARE(m_window->item(u"effect_chipmunk"_s)->y(), robot->height() + 8);
    }

    // The monitor runs while a recording does with the switch on, hears the effect chosen, stops
    // with the recording and with Back, and the switch stays as set for the rest of the run.
    void theMonitorFollowsTheRecordingAndTheEffect() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop"_s);
        // Switched on in the middle of a recording, the monitor starts at once instead of waiting
        // for the next one.
        m_window->tap(u"monitorSwitch"_s);
        // The whole list is compared, so a second start or an earlier call would show. It also
        // makes sure that the list is not empty when last() is used below.
        QTRY_COMPARE(m_monitor->calls, QStringList{u"start robot"_s});
        QVERIFY(m_window->isShown(u"monitorHint"_s));
        QCOMPARE(m_window->text(u"monitorHint"_s), u"Use headphones to avoid feedback"_s);
        m_window->tap(u"effect_echo"_s);
        // A new effect is passed to the running monitor, without a stop and a new start.
        QTRY_COMPARE(m_monitor->calls.last(), u"effect echo"_s);
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_monitor->calls.last(), u"stop"_s);

        m_window->tap(u"recordButton"_s);
        // The switch is still on, so the second recording starts the monitor by itself, this time
        // with echo from the beginning.
        QTRY_COMPARE(m_monitor->calls.last(), u"start echo"_s);
        QVERIFY(m_window->back());
        QTRY_COMPARE(m_monitor->calls.last(), u"stop"_s);

        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        QVERIFY(m_window->item(u"monitorSwitch"_s)->property("checked").toBool());
        // The recording went on behind the home screen; the monitor comes back with the screen.
        QCOMPARE(m_window->text(u"recordButton"_s), u"Stop"_s);
        // The switch outlives the screen but the chosen effect does not: a new screen begins with
        // robot, although echo was chosen before Back.
        QTRY_COMPARE(m_monitor->calls.last(), u"start robot"_s);
        m_window->tap(u"monitorSwitch"_s);
        QTRY_COMPARE(m_monitor->calls.last(), u"stop"_s);
        QVERIFY(!m_window->isShown(u"monitorHint"_s));
        // Ends the recording that has been running since before Back, so it does not last into
        // cleanup().
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
    }

    void aMonitorThatFailsSaysWhy() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        // Here the switch comes before the recording, so that turning it on must not start the
        // monitor yet.
        m_window->tap(u"monitorSwitch"_s);
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_monitor->calls, QStringList{u"start robot"_s});
        // The reason given by the monitor reaches the snackbar unchanged.
        m_monitor->failWith(u"No speakers or headphones are available"_s);
        QTRY_COMPARE(m_window->snackbarText(), u"No speakers or headphones are available"_s);
        QVERIFY(!audio()->monitoring()->isRunning());
        // The recording goes on without the monitor, so this tap ends it and the label returns to
        // Record.
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
    }

    void selectingAnEffectMovesTheHighlight() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"effect_echo"_s);
        QTRY_VERIFY(selected(u"echo"_s));
        QVERIFY(!selected(u"robot"_s));
        QVERIFY(!enabled(u"applyButton"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));
    }

    void aRecordingBecomesTheInput() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->text(u"recordButton"_s), u"Stop"_s);
        QCOMPARE(m_window->item(u"inputIcon"_s)->property("name").toString(), u"mic"_s);
        // Some sound to keep: the length of the recording is the point of this wait.
        QTest::qWait(300);
        m_window->tap(u"recordButton"_s);
        QTRY_VERIFY(m_window->isShown(u"inputFileName"_s));
        // The digits differ from run to run, so the name is matched by a pattern anchored at both
        // ends.
        QVERIFY(QRegularExpression(u"^recording_\\d+\\.wav$"_s)
                    .match(m_window->text(u"inputFileName"_s))
                    .hasMatch());
        QCOMPARE(m_window->text(u"recordButton"_s), u"Record"_s);
        QVERIFY(enabled(u"applyButton"_s));
        QVERIFY(!m_window->isShown(u"resultCard"_s));

        apply();
        // Robot is the effect of a fresh screen and becomes part of the file name. The folder was
        // emptied in init(), so the first entry is this result.
        QVERIFY(QRegularExpression(u"^morph_robot_\\d+\\.wav$"_s)
                    .match(morphFiles().first())
                    .hasMatch());
    }

    // A long input: the screen stays busy, shows how far it is, and shows the result only once
    // its file is whole.
    void applyMakesANewFileFromAnUnchangedInput() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        const QString input = writeToneWav(m_files.filePath(u"long.wav"_s), 20000);
        // Taken before the work starts, to compare the input with itself after each of the two
        // effects.
        const QByteArray inputHash = sha256(input);
        chooseFile(input);
        m_window->tap(u"effect_deep"_s);
        QTRY_VERIFY(selected(u"deep"_s));

        m_window->tap(u"applyButton"_s);
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Processing…"_s);
        QVERIFY(!enabled(u"applyButton"_s));
        // A new recording or upload would replace the input while it is being read, so both are
        // closed off during the work.
        QVERIFY(!enabled(u"recordButton"_s));
        QVERIFY(!enabled(u"uploadButton"_s));
        QTRY_VERIFY(m_window->isShown(u"applyProgress"_s));
        // A fifth of the work is done and still no result is shown, so the card does not appear
        // ahead of the finished file.
        QTRY_VERIFY(screen()->progress() > 0.2);
        QVERIFY(!m_window->isShown(u"resultCard"_s));
        // The effect cards stay active while processing; the running work keeps its effect.
        m_window->tap(u"effect_echo"_s);
        QTRY_VERIFY(selected(u"echo"_s));

        // The usual limit of five seconds may be too short for 20 s of sound on a loaded machine.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isShown(u"resultCard"_s), 120000);
        const QString output = screen()->outputPathText();
        // The name says deep although echo is selected by now: the effect was fixed when the work
        // started.
        QVERIFY(QRegularExpression(u"/morph_deep_\\d+\\.wav$"_s).match(output).hasMatch());
        QCOMPARE(QFileInfo(output).absolutePath(), QFileInfo(documentsPath()).absoluteFilePath());
        // The 20 s input may lose up to a tenth of a second with this effect, while echo further
        // down must keep the full length.
        verifyWholeWav(output, 19.9);
        QCOMPARE(sha256(input), inputHash);
        QVERIFY(sha256(output) != inputHash);
        QCOMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        QVERIFY(!m_window->isShown(u"applyProgress"_s));
        QVERIFY(enabled(u"recordButton"_s));
        QVERIFY(enabled(u"uploadButton"_s));

        // Another effect makes another file from the same input.
        apply();
        // Echo was selected during the first run and applies from this run on.
        const QString echoed = screen()->outputPathText();
        QVERIFY(QRegularExpression(u"/morph_echo_\\d+\\.wav$"_s).match(echoed).hasMatch());
        verifyWholeWav(echoed, 20.0);
        QCOMPARE(morphFiles().size(), 2);
        QCOMPARE(sha256(input), inputHash);
    }

    void backDuringALongApplyLeavesNothing() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        // A minute of sound keeps the work going well beyond the tap on Back.
        chooseFile(writeToneWav(m_files.filePath(u"long.wav"_s), 60000));
        m_window->tap(u"effect_chipmunk"_s);
        QTRY_VERIFY(selected(u"chipmunk"_s));
        m_window->tap(u"applyButton"_s);
        // Waits until the effect is really under way; leaving earlier might cancel work that had
        // not started.
        QTRY_VERIFY(screen()->progress() > 0.1);
        QVERIFY(m_window->back());
        // The worker may still be running when Back returns, and its file can be judged once the
        // pool is idle. waitForDone() gives false if the time runs out.
        QVERIFY(MorphWork::threads().waitForDone(120000));
        // Delivers what the worker has queued for this thread, so that a late message would be on
        // the snackbar before it is checked.
        QCoreApplication::processEvents();
        QCOMPARE(documentsEntries().filter(u"morph"_s), QStringList());
        QCOMPARE(m_window->snackbarText(), QString());
    }

    // A failure keeps the previous result and leaves no file behind.
    void aRefusingDocumentsFolderFails_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("read-only") << u"read-only"_s;
        // The read-only row refuses the new file, while this one lets it grow to 65'536 bytes. Two
        // seconds of stereo sound need 2 × 44100 × 4 = 352'800 bytes, so the writing breaks off
        // part way and a partial file has to be removed.
        QTest::newRow("full") << u"full"_s;
    }
    void aRefusingDocumentsFolderFails() {
        QFETCH(QString, fault);
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        chooseFile(writeToneWav(m_files.filePath(u"tone.wav"_s), 2000));
        // Makes a first result while the folder still accepts files; the failure below must leave
        // it in place.
        apply();
        const QString previous = screen()->outputPathText();
        m_window->tap(u"effect_whisper"_s);
        QTRY_VERIFY(selected(u"whisper"_s));
        {
            // A shared_ptr<void> can hold either kind of fault and still runs the right
            // destructor. Leaving the block lifts the fault, so the checks after it and the next
            // case find a normal folder.
            std::shared_ptr<void> held;
            if (fault == u"read-only")
                held = std::make_shared<ReadOnlyFolder>(documentsPath());
            else
                held = std::make_shared<FileSizeLimit>(64 * 1024);
            m_window->tap(u"applyButton"_s);
            QTRY_VERIFY(m_window->snackbarText().startsWith(u"Processing failed: "_s));
            // The prefix is 19 characters long, so more than 20 means that some reason follows it.
            QVERIFY2(m_window->snackbarText().size() > 20, qPrintable(m_window->snackbarText()));
            // Awaited inside the block, so the worker ends while the fault still holds and cannot
            // finish its file after it is lifted.
            QVERIFY(MorphWork::threads().waitForDone(60000));
        }
        // The sole entry is the earlier result, so no partial or temporary file is left beside it.
        QCOMPARE(documentsEntries().filter(u"morph"_s),
                 QStringList{QFileInfo(previous).fileName()});
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        QVERIFY(m_window->isShown(u"resultCard"_s));
        QCOMPARE(screen()->outputPathText(), previous);
    }

    void inputsWithoutSoundFail_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("message");
        // The length is given because the content has zero bytes in it, and a plain literal would
        // end at the first of them.
        QTest::newRow("MIDI") << u"song.mid"_s
                              << QByteArray(
                                     "MThd\0\0\0\x06\0\0\0\x01\0\x60MTrk\0\0\0\x04\0\xff\x2f\0", 26)
                              << u"Processing failed: A MIDI file holds no recorded voice"_s;
        // The name promises an MP3, but 4096 equal bytes hold no readable sound. Choosing such a
        // file still works, and the failure comes when the effect is applied.
        QTest::newRow("damaged MP3") << u"broken.mp3"_s << QByteArray(4096, '\x5a')
                                     << u"Processing failed: The file could not be read as audio"_s;
    }
    void inputsWithoutSoundFail() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QFile file(m_files.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
        // Closing flushes the content to disk before the screen opens the file.
        file.close();
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        chooseFile(file.fileName());
        m_window->tap(u"applyButton"_s);
        QTRY_COMPARE(m_window->snackbarText(), message);
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        QVERIFY(!m_window->isShown(u"resultCard"_s));
        QCOMPARE(documentsEntries().filter(u"morph"_s), QStringList());
    }

    void newInputRemovesTheResult() {
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        chooseFile(writeToneWav(m_files.filePath(u"first.wav"_s), 200));
        // The dialog is asked for exactly these endings, in this order.
        QCOMPARE(m_dialog->requests.first(),
                 (QStringList{u"aac"_s, u"midi"_s, u"mp3"_s, u"ogg"_s, u"wav"_s}));
        apply();

        // Applying again keeps the result card through the work.
        m_window->tap(u"applyButton"_s);
        QVERIFY(m_window->isShown(u"resultCard"_s));
        // A second run with the same input and effect adds a file and does not overwrite the
        // first.
        QTRY_COMPARE(morphFiles().size(), 2);
        QTRY_COMPARE(m_window->text(u"applyButton"_s), u"Apply Effect"_s);
        QVERIFY(m_window->isShown(u"resultCard"_s));

        m_window->tap(u"effect_whisper"_s);
        QTRY_VERIFY(selected(u"whisper"_s));
        // A different effect leaves the shown result alone; it takes a new input to remove it.
        QVERIFY(m_window->isShown(u"resultCard"_s));

        // A cancelled dialog changes nothing; a new file removes the result.
        m_dialog->answer.reset();
        m_window->tap(u"uploadButton"_s);
        // The second request shows that the dialog was really opened; without it, an unchanged
        // screen would prove nothing.
        QTRY_COMPARE(m_dialog->requests.size(), 2);
        // The screen can be left again once the dialog has closed without a choice.
        QTRY_VERIFY(m_window->item(u"backButton"_s)->isEnabled());
        QVERIFY(m_window->isShown(u"resultCard"_s));
        QCOMPARE(m_window->text(u"inputFileName"_s), u"first.wav"_s);

        chooseFile(writeToneWav(m_files.filePath(u"second.wav"_s), 200));
        // The old result belongs to the previous input. chooseFile() has waited for the new name,
        // so the card must be gone by now.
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
        // 6 s are 6'000'000 µs, and divided by 100'000 that gives 60, with room for a tenth of a
        // second above.
        QCOMPARE(audio()->duration() / 100'000, qint64(60));
        m_window->tap(u"playPauseButton"_s);
        QTRY_VERIFY(!audio()->isPlaying());
        QCOMPARE(m_window->item(u"playPauseButton"_s)->property("iconName").toString(),
                 u"play_arrow"_s);

        // Audio started elsewhere shows here, and the button pauses it.
        audio()->playFile(writeToneWav(m_files.filePath(u"other.wav"_s), 6000));
        QTRY_COMPARE(m_window->item(u"playPauseButton"_s)->property("iconName").toString(),
                     u"pause"_s);
        // The stop button works on the same shared player, so it ends a file that this screen did
        // not start and sets the position back to zero.
        m_window->tap(u"stopButton"_s);
        QTRY_VERIFY(!audio()->isPlaying());
        QTRY_COMPARE(audio()->position(), qint64(0));
    }

    void refusedPermissionStartsNothing() {
        auto recorder = std::make_shared<ScriptedRecorder>();
        recorder->permission = false;
        // Has to be provided before the screen opens and the record button asks for a recorder.
        provideInstance<Recorder>(u"TestRecorder"_s, recorder);
        QVERIFY(m_window->openScreen(u"/voice-morph"_s));
        m_window->tap(u"recordButton"_s);
        QTRY_COMPARE(m_window->snackbarText(), u"Microphone permission denied"_s);
        // The complete list of calls: after the refusal there was no attempt to start recording.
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
        // Pressed within the 100 ms that the recorder takes to answer, so the refusal meets a
        // screen already on its way out.
        QVERIFY(m_window->back());
        QTRY_COMPARE(recorder->calls, QStringList{u"hasPermission"_s});
        // The screen has the answer by the time the test sees it given.
        QTRY_COMPARE(recorder->answers, 1);
        QCOMPARE(m_window->snackbarText(), QString());
    }

    // Uses the controller without its view, so it can be destroyed at an exact point: after the
    // work has started and before its outcome arrives.
    void aClosedScreenDropsTheResult() {
        auto screen = std::make_unique<VoiceMorphScreen>();
        m_dialog->answer = writeToneWav(m_files.filePath(u"tone.wav"_s), 200);
        // No window is involved here; the file comes from the dialog provided in init().
        QCoro::waitFor(screen->pickFile());
        QCOMPARE(screen->inputPath(), m_dialog->answer);
        bool heardAnything = false;
        connect(screen.get(), &VoiceMorphScreen::changed, this, [&] { heardAnything = true; });
        connect(screen.get(), &VoiceMorphScreen::transientMessage, this,
                [&] { heardAnything = true; });
        auto applying = screen->applyEffect();
        // The task has run up to its first suspension, so the screen is busy before anything is
        // awaited.
        QVERIFY(screen->isProcessing());
        // Signals from the start of the work are expected; what counts is what comes after the
        // screen is gone.
        heardAnything = false;
        screen.reset();
        QCoro::waitFor(std::move(applying));
        QVERIFY(!heardAnything);
        // The task can end before the worker thread does, so the folder is read after the pool has
        // finished.
        QVERIFY(MorphWork::threads().waitForDone(60000));
        QCOMPARE(documentsEntries().filter(u"morph"_s), QStringList());
    }
};

// The class is declared in a .cpp file, so the .moc file included at the end supplies its
// meta-object code; without it the program would not link.
ORVALIN_TEST_MAIN(TestVoiceMorphScreen)
#include "tst_voice_morph_screen.moc"
