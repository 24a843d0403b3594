/*
 * Checks AudioProvider, which joins a recorder and a player behind one changed signal. Tests of
 * the first kind use the real microphone and player and inspect WAV files, positions and durations
 * over time. The others use scripted doubles, which log the calls they get, fail on request and
 * send player events in a chosen order. Operations are coroutines that waitForTask runs to their
 * end, with errors arriving as exceptions. Positions and durations are in microseconds, while seek
 * takes a chrono duration.
 */
#include "host/plugins/audio_player_plugin.h"
#include "host/plugins/microphone_recorder_plugin.h"
#include "platform/documents_directory.h"
#include "platform/fire_and_log.h"
#include "providers/audio_log.h"
#include "providers/audio_provider.h"
#include "scripted_player.h"
#include "scripted_recorder.h"
#include "task_wait.h"
#include "test_main.h"
#include "wav_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QSignalSpy>
#include <chrono>

using namespace std::chrono_literals;

namespace {
// The values are copied during the signal, so a brief intermediate state can still be checked
// after the provider has moved on.
struct Snapshot {
    RecordingState state;
    bool isPlaying;
    qint64 position;
    qint64 duration;
};

// Every announcement of the controller, with the state it announced.
class Announcements {
public:
    // The connection has no context object and lasts as long as the provider, so this object must
    // still exist whenever the provider announces something.
    explicit Announcements(AudioProvider &audio) {
        QObject::connect(&audio, &AudioProvider::changed, [this, &audio] {
            seen.append({audio.state(), audio.isPlaying(), audio.position(), audio.duration()});
        });
    }
    QList<Snapshot> seen;
};

// Sorted by name, which puts the newest recording last, because the names carry a millisecond
// timestamp with the same number of digits.
QStringList recordingsOnDisk() {
    return QDir(documentsDirectory())
        .entryList({QStringLiteral("recording_*.wav")}, QDir::Files, QDir::Name);
}

// Recording is real: wait until the microphone has delivered a good part of a second.
void waitForRecordedAudio(const QString &path) {
    // 44 is the size of the WAV header. At 44100 frames of 4 bytes a second, 44100 bytes of sound
    // are a quarter of a second.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 44 + 44100, 10000);
}

// Compares the sizes in the header with the real file size, which only agree once the recorder has
// finished the file. A failed check returns from this helper alone; the calling test runs on but
// is still marked as failed.
void verifyCompleteWav(const QString &path) {
    const std::optional<WavHeader> header = readWavHeader(path);
    QVERIFY2(header, qPrintable(path + u" is not a WAV file"));
    QCOMPARE(header->audioFormat, 1);
    QCOMPARE(header->channels, 2);
    QCOMPARE(header->sampleRate, 44100u);
    QCOMPARE(header->bitsPerSample, 16);
    QCOMPARE(header->blockAlign, 4);
    QCOMPARE(header->byteRate, 44100u * 4);
    // The RIFF size does not count the eight bytes of the chunk's own tag and size field.
    QCOMPARE(qint64(header->riffSize), header->fileSize - 8);
    // The sound data has to run to the very end of the file, with nothing following it.
    QCOMPARE(header->dataOffset + header->dataSize, header->fileSize);
    QVERIFY(header->dataSize > 0);
    // A frame is 2 channels of 2 bytes, so a remainder would mean that the last frame was cut.
    QCOMPARE(header->dataSize % 4, 0u);
}

// Takes over the task, runs it to its end and gives the text of its error. An empty string means
// that it succeeded.
QString errorOf(QCoro::Task<> task) {
    try {
        waitForTask(std::move(task));
    } catch (const std::exception &error) {
        return errorText(error);
    }
    return {};
}
} // namespace

class TestAudioProvider : public QObject {
    Q_OBJECT

    QString m_tone;
    QString m_longTone;

    // Each call makes its own recorder and player, so two providers from here can record side by
    // side without sharing a device object.
    static std::unique_ptr<AudioProvider> realAudio() {
        return std::make_unique<AudioProvider>(std::make_shared<MicrophoneRecorder>(),
                                               std::make_shared<QtAudioPlayer>());
    }

private slots:
    void initTestCase() {
        // The lengths are in milliseconds: the short tone is reported as 400000 microseconds and
        // the long one as 3000000. The short one can be played to its end, while the long one
        // leaves time to pause, stop or seek.
        m_tone = writeToneWav(QDir::home().filePath(QStringLiteral("tone.wav")), 400);
        m_longTone = writeToneWav(QDir::home().filePath(QStringLiteral("long.wav")), 3000);
    }

    void cleanup() {
        // Runs after failed tests too, so the tests that count recordings can start from an empty
        // directory.
        for (const QString &name : recordingsOnDisk())
            QFile::remove(QDir(documentsDirectory()).filePath(name));
    }

    // Recording

    void twoRecordingsMakeTwoCompleteWavFiles() {
        auto audio = realAudio();
        Announcements announcements(*audio);
        QStringList paths;
        for (int take = 0; take < 2; ++take) {
            // Taken before the start, as a lower bound for the timestamp in the file name.
            const qint64 before = QDateTime::currentMSecsSinceEpoch();
            waitForTask(audio->startRecording());
            QCOMPARE(audio->state(), RecordingState::recording);
            const QStringList onDisk = recordingsOnDisk();
            // The file exists as soon as startRecording has finished, and the second take leaves
            // the first one's file in place.
            QCOMPARE(onDisk.size(), take + 1);
            waitForRecordedAudio(QDir(documentsDirectory()).filePath(onDisk.last()));

            const std::optional<QString> path = waitForTask(audio->stopRecording());
            QVERIFY(path);
            QCOMPARE(audio->state(), RecordingState::idle);
            const QRegularExpressionMatch name =
                QRegularExpression(QStringLiteral("^recording_(\\d+)\\.wav$"))
                    .match(QFileInfo(*path).fileName());
            QVERIFY2(name.hasMatch(), qPrintable(*path));
            QCOMPARE(QFileInfo(*path).absolutePath(), documentsDirectory());
            QVERIFY(name.captured(1).toLongLong() >= before);
            verifyCompleteWav(*path);
            paths.append(*path);
        }
        QVERIFY(paths[0] != paths[1]);
        const QList<RecordingState> announced{
            announcements.seen[0].state, announcements.seen[1].state, announcements.seen[2].state,
            announcements.seen[3].state};
        // Each start and each stop announces once, so two takes make exactly four announcements.
        QCOMPARE(announcements.seen.size(), 4);
        QCOMPARE(announced, (QList{RecordingState::recording, RecordingState::idle,
                                   RecordingState::recording, RecordingState::idle}));
    }

    void refusedPermissionChangesNothing() {
        auto recorder = std::make_shared<ScriptedRecorder>();
        recorder->permission = false;
        AudioProvider audio(recorder, std::make_shared<ScriptedPlayer>());
        QSignalSpy changed(&audio, &AudioProvider::changed);

        QVERIFY(!waitForTask(audio.hasPermission()));
        waitForTask(audio.startRecording());
        QCOMPARE(audio.state(), RecordingState::idle);
        QCOMPARE(changed.size(), 0);
        // The first entry comes from the direct question above, the second from startRecording
        // asking for itself. No start call follows the refusal.
        QCOMPARE(recorder->calls,
                 (QStringList{QStringLiteral("hasPermission"), QStringLiteral("hasPermission")}));
        QVERIFY(recordingsOnDisk().isEmpty());
    }

    void startFailureLeavesIdle_data() {
        QTest::addColumn<bool>("documentsIsAFile");
        QTest::addColumn<QString>("recorderFailure");
        QTest::addColumn<QString>("error");
        // The two rows fail at different steps: finding the directory, before the recorder is
        // started, and starting the recorder itself.
        QTest::newRow("documents directory lookup")
            << true << QString() << QStringLiteral("Documents");
        QTest::newRow("recorder start") << false << QStringLiteral("The microphone is busy")
                                        << QStringLiteral("The microphone is busy");
    }

    void startFailureLeavesIdle() {
        QFETCH(bool, documentsIsAFile);
        QFETCH(QString, recorderFailure);
        QFETCH(QString, error);
        const QString documents = QDir::home().filePath(QStringLiteral("Documents"));
        // A plain file in the place of the directory makes it impossible to create or use
        // Documents.
        if (documentsIsAFile) {
            QVERIFY(QDir(documents).removeRecursively());
            QFile blocker(documents);
            QVERIFY(blocker.open(QIODevice::WriteOnly));
        }
        auto recorder = std::make_shared<ScriptedRecorder>();
        // An empty column means no failure, so the recorder's optional stays unset instead of
        // holding an empty message.
        if (!recorderFailure.isEmpty())
            recorder->startFailure = recorderFailure;
        AudioProvider audio(recorder, std::make_shared<ScriptedPlayer>());
        QSignalSpy changed(&audio, &AudioProvider::changed);

        const QString failure = errorOf(audio.startRecording());
        // The blocking file is removed before the checks on the outcome, since a failed check
        // returns at once and would leave it in the way of later tests.
        if (documentsIsAFile)
            QVERIFY(QFile::remove(documents));
        QVERIFY2(failure.contains(error), qPrintable(failure));
        QCOMPARE(audio.state(), RecordingState::idle);
        QCOMPARE(changed.size(), 0);
    }

    void recorderStopFailureKeepsRecording() {
        auto recorder = std::make_shared<ScriptedRecorder>();
        AudioProvider audio(recorder, std::make_shared<ScriptedPlayer>());
        waitForTask(audio.startRecording());
        // Attached after the start, so the announcement of the recording state is not counted.
        QSignalSpy changed(&audio, &AudioProvider::changed);
        recorder->stopFailure = QStringLiteral("The file could not be completed");

        // Caught here rather than through errorOf, because the test also pins the type of the
        // error.
        try {
            waitForTask(audio.stopRecording());
            QFAIL("stopRecording should have failed");
        } catch (const PlatformError &error) {
            QCOMPARE(error.text(), QStringLiteral("The file could not be completed"));
        }
        QCOMPARE(audio.state(), RecordingState::recording);
        QCOMPARE(changed.size(), 0);

        // The provider still counts as recording, so the same recording can be stopped again, this
        // time with success. The path it answers is the one the recorder gave.
        recorder->stopFailure.reset();
        recorder->stopAnswer = QStringLiteral("/somewhere/recording_1.wav");
        QCOMPARE(waitForTask(audio.stopRecording()).value_or(QString()), *recorder->stopAnswer);
        QCOMPARE(audio.state(), RecordingState::idle);
        QCOMPARE(changed.size(), 1);
    }

    void stopWithoutRecordingAnswersNothingAndAnnounces() {
        auto audio = realAudio();
        QSignalSpy changed(audio.get(), &AudioProvider::changed);
        // Nothing was recorded, so there is no path, but the changed signal still comes once.
        QCOMPARE(waitForTask(audio->stopRecording()), std::nullopt);
        QCOMPARE(audio->state(), RecordingState::idle);
        QCOMPARE(changed.size(), 1);
    }

    void disposeCompletesARunningRecording() {
        auto audio = realAudio();
        waitForTask(audio->startRecording());
        // value(0) gives an empty name if there is no recording, where an index would be out of
        // range.
        const QString path = QDir(documentsDirectory()).filePath(recordingsOnDisk().value(0));
        waitForRecordedAudio(path);
        QSignalSpy changed(audio.get(), &AudioProvider::changed);

        audio->dispose();
        // No event loop turn lies between dispose and this check, so the file has to be complete
        // when dispose returns.
        verifyCompleteWav(path);
        const qint64 size = QFileInfo(path).size();
        // Another recording gets sound from the microphone meanwhile, as this one would have.
        auto witness = realAudio();
        waitForTask(witness->startRecording());
        const QStringList onDisk = recordingsOnDisk();
        QCOMPARE(onDisk.size(), 2);
        // Picks the name that is not the first recording's, without relying on the order of the
        // two.
        const QString other =
            onDisk.first() == QFileInfo(path).fileName() ? onDisk.last() : onDisk.first();
        waitForRecordedAudio(QDir(documentsDirectory()).filePath(other));
        waitForTask(witness->stopRecording());
        // The witness has received sound by now, so an unchanged size shows that the disposed
        // provider's recording really ended.
        QCOMPARE(QFileInfo(path).size(), size);
        QCOMPARE(changed.size(), 0);
    }

    // Playback on the real player

    void playingToTheEndRewindsAndPauses() {
        // Kept in a variable so that the player's own state can be compared with what the provider
        // reports.
        auto player = std::make_shared<QtAudioPlayer>();
        AudioProvider audio(std::make_shared<ScriptedRecorder>(), player);
        Announcements announcements(audio);

        waitForTask(audio.playFile(m_tone));
        QTRY_VERIFY(audio.isPlaying());
        // Announcements from before playback began also say not playing, so the search for the end
        // has to start behind them.
        const qsizetype playingFrom = announcements.seen.size();
        QTRY_VERIFY_WITH_TIMEOUT(!audio.isPlaying(), 10000);

        // The first announcement that is no longer playing is the end of the file.
        const auto end =
            std::find_if(announcements.seen.cbegin() + playingFrom, announcements.seen.cend(),
                         [](const Snapshot &seen) { return !seen.isPlaying; });
        // The rewind and the end of playing arrive in one announcement; a view never sees a
        // finished file standing at its last position.
        QCOMPARE(end->position, 0);
        QCOMPARE(end->duration, 400000);
        QTRY_COMPARE(player->processingState(), ProcessingState::Ready);
        QVERIFY(!player->playing());
        QCOMPARE(player->position(), 0);
        QCOMPARE(audio.position(), 0);
        QCOMPARE(audio.duration(), 400000);
        // Rewinding and pausing the player cause further events, none of which may make playback
        // seem to start again.
        QVERIFY(std::none_of(end, announcements.seen.cend(),
                             [](const Snapshot &seen) { return seen.isPlaying; }));
    }

    void positionIsReportedWhilePlayingWithoutRepeats() {
        auto audio = realAudio();
        QList<qint64> positions;
        // The connection is kept so that it can be cut before stop, whose return to zero would
        // break the rising order.
        const QMetaObject::Connection watching =
            connect(audio.get(), &AudioProvider::changed, this, [&] {
                if (audio->isPlaying())
                    positions.append(audio->position());
            });
        waitForTask(audio->playFile(m_longTone));
        QTRY_VERIFY_WITH_TIMEOUT(audio->position() > 1000000, 10000);
        disconnect(watching);
        waitForTask(audio->stop());

        // Each announcement while playing carries a new, later position.
        QVERIFY2(positions.size() >= 8, qPrintable(QString::number(positions.size())));
        for (qsizetype i = 1; i < positions.size(); ++i)
            QVERIFY(positions[i] > positions[i - 1]);
    }

    void pauseThenPlayFileStartsAgainFromZero() {
        auto audio = realAudio();
        waitForTask(audio->playFile(m_longTone));
        QTRY_VERIFY_WITH_TIMEOUT(audio->position() > 500000, 10000);
        waitForTask(audio->pause());
        QTRY_VERIFY(!audio->isPlaying());
        // Remembered to tell a fresh start from a resumed one: resuming would go on from here,
        // beyond 500000.
        const qint64 pausedAt = audio->position();
        QVERIFY(pausedAt > 500000);

        QList<qint64> positions;
        connect(audio.get(), &AudioProvider::changed, this,
                [&] { positions.append(audio->position()); });
        waitForTask(audio->playFile(m_longTone));
        // The handler sees the return to zero even if playback has moved on by the time playFile
        // finishes.
        QVERIFY(positions.contains(0));
        QVERIFY(audio->position() < pausedAt);
        QTRY_VERIFY(audio->isPlaying());
        waitForTask(audio->stop());
    }

    void stopKeepsTheDuration() {
        auto audio = realAudio();
        waitForTask(audio->playFile(m_longTone));
        QTRY_VERIFY_WITH_TIMEOUT(audio->position() > 200000, 10000);
        QSignalSpy changed(audio.get(), &AudioProvider::changed);

        waitForTask(audio->stop());
        QVERIFY(!audio->isPlaying());
        QCOMPARE(audio->position(), 0);
        // The file stays known after stopping, so its three seconds are still reported while the
        // position is back at zero.
        QCOMPARE(audio->duration(), 3000000);
        QVERIFY(changed.size() >= 1);
    }

    void seekWhilePausedMovesThePosition() {
        auto audio = realAudio();
        waitForTask(audio->playFile(m_longTone));
        waitForTask(audio->pause());
        // 1500 milliseconds become a position of 1500000 microseconds.
        waitForTask(audio->seek(1500ms));
        QTRY_COMPARE(audio->position(), 1500000);
        QVERIFY(!audio->isPlaying());
    }

    void aLaterPlayFileSupersedesOneStillLoading() {
        auto audio = realAudio();
        // The task runs up to its first suspension without being awaited, so the long file is
        // still loading when the next call comes in.
        QCoro::Task<> first = audio->playFile(m_longTone);
        waitForTask(audio->playFile(m_tone));
        // The superseded call ends with an error rather than silently, so its caller learns that
        // its file was not played.
        QVERIFY(!errorOf(std::move(first)).isEmpty());
        // The duration settles on the short tone's 400000, not on the 3000000 of the file that was
        // given up.
        QTRY_COMPARE(audio->duration(), 400000);
        QTRY_VERIFY(audio->isPlaying());
        waitForTask(audio->stop());
    }

    // The controller's rules, with events forced in a given order

    void playFileWithoutAFileDoesNothing_data() {
        // A directory exists but is no file, so checking for mere existence would not be enough to
        // pass the second row.
        QTest::addColumn<QString>("path");
        QTest::newRow("missing") << QDir::home().filePath(QStringLiteral("missing.wav"));
        QTest::newRow("directory") << QDir::homePath();
        QTest::newRow("empty") << QString();
    }

    void playFileWithoutAFileDoesNothing() {
        QFETCH(QString, path);
        auto player = std::make_shared<ScriptedPlayer>();
        AudioProvider audio(std::make_shared<ScriptedRecorder>(), player);
        QSignalSpy changed(&audio, &AudioProvider::changed);
        waitForTask(audio.playFile(path));
        // The path is rejected before the player is touched, and without an error.
        QVERIFY(player->calls.isEmpty());
        QCOMPARE(changed.size(), 0);
    }

    void playFileLoadsThenPlays() {
        auto player = std::make_shared<ScriptedPlayer>();
        AudioProvider audio(std::make_shared<ScriptedRecorder>(), player);
        waitForTask(audio.playFile(m_tone));
        // The order matters: the file has to be loaded before play is called.
        QCOMPARE(player->calls, (QStringList{u"setFile " + m_tone, QStringLiteral("play")}));
    }

    void theEndOfTheFileIsAnnouncedOnce() {
        auto player = std::make_shared<ScriptedPlayer>();
        AudioProvider audio(std::make_shared<ScriptedRecorder>(), player);
        // Puts the provider close to the end of a two-second file. The collector is created after
        // these events, so it sees only what the end itself causes.
        player->sendDuration(2000000);
        player->sendState(true, ProcessingState::Ready);
        player->sendPosition(1990000);
        Announcements announcements(audio);

        player->sendState(true, ProcessingState::Completed);
        // A single announcement already carries the final values, although the player last
        // reported 1990000 and is still told to rewind and pause.
        QCOMPARE(announcements.seen.size(), 1);
        QVERIFY(!announcements.seen[0].isPlaying);
        QCOMPARE(announcements.seen[0].position, 0);
        QCOMPARE(announcements.seen[0].duration, 2000000);
        QCOMPARE(player->calls, (QStringList{QStringLiteral("seek 0"), QStringLiteral("pause")}));
    }

    void durationUpdates() {
        auto player = std::make_shared<ScriptedPlayer>();
        AudioProvider audio(std::make_shared<ScriptedRecorder>(), player);
        QSignalSpy changed(&audio, &AudioProvider::changed);

        player->sendDuration(2000000);
        QCOMPARE(audio.duration(), 2000000);
        QCOMPARE(changed.size(), 1);
        // A repeated value is not announced again.
        player->sendDuration(2000000);
        QCOMPARE(changed.size(), 1);
        // An unknown duration is reported as zero, and a second unknown one counts as a repeat.
        player->sendDuration(std::nullopt);
        QCOMPARE(audio.duration(), 0);
        QCOMPARE(changed.size(), 2);
        player->sendDuration(std::nullopt);
        QCOMPARE(changed.size(), 2);
    }

    void construction_data() {
        QTest::addColumn<bool>("playing");
        QTest::addColumn<qint64>("position");
        QTest::addColumn<std::optional<qint64>>("duration");
        QTest::addColumn<qint64>("expectedDuration");
        QTest::newRow("fresh player") << false << qint64(0) << std::optional<qint64>() << qint64(0);
        QTest::newRow("busy player")
            << true << qint64(700000) << std::optional<qint64>(3000000) << qint64(3000000);
    }

    void construction() {
        QFETCH(bool, playing);
        QFETCH(qint64, position);
        QFETCH(std::optional<qint64>, duration);
        QFETCH(qint64, expectedDuration);
        auto player = std::make_shared<ScriptedPlayer>();
        // Set before the provider exists, because it takes over the player's current state on
        // construction instead of waiting for the first event.
        player->currentPlaying = playing;
        player->currentPosition = position;
        player->currentDuration = duration;
        player->currentState = ProcessingState::Ready;

        AudioProvider audio(std::make_shared<ScriptedRecorder>(), player);
        QCOMPARE(audio.state(), RecordingState::idle);
        QCOMPARE(audio.isPlaying(), playing);
        QCOMPARE(audio.position(), position);
        QCOMPARE(audio.duration(), expectedDuration);
        // The current duration counts as the previous update.
        QSignalSpy changed(&audio, &AudioProvider::changed);
        // Sends the very value the player was constructed with. In the fresh row that is an unset
        // duration, which has to count as a repeat as well.
        player->sendDuration(duration);
        QCOMPARE(changed.size(), 0);
    }

    void playbackFailuresReachTheCaller_data() {
        QTest::addColumn<QString>("operation");
        QTest::newRow("pause") << QStringLiteral("pause");
        QTest::newRow("stop") << QStringLiteral("stop");
        QTest::newRow("seek") << QStringLiteral("seek");
    }

    void playbackFailuresReachTheCaller() {
        QFETCH(QString, operation);
        auto player = std::make_shared<ScriptedPlayer>();
        AudioProvider audio(std::make_shared<ScriptedRecorder>(), player);
        // A position other than 0 and 300000 reveals a stop or seek that changes the provider's
        // state before the player has succeeded.
        player->sendPosition(1200000);
        QSignalSpy changed(&audio, &AudioProvider::changed);
        player->failing = operation;

        QCoro::Task<> task = operation == u"pause"  ? audio.pause()
                             : operation == u"stop" ? audio.stop()
                                                    : audio.seek(300ms);
        // The player's own message arrives unaltered, and neither position nor listeners notice
        // the failed attempt.
        QCOMPARE(errorOf(std::move(task)), player->failure);
        QCOMPARE(audio.position(), 1200000);
        QCOMPARE(changed.size(), 0);
    }

    void failuresNobodyWaitsForGoToTheLog() {
        auto player = std::make_shared<ScriptedPlayer>();
        AudioProvider audio(std::make_shared<ScriptedRecorder>(), player);
        player->failing = QStringLiteral("pause");
        // Has to be set up before the call. The test fails if no such warning appears, so this is
        // also the check that the failure was logged with the label given to fireAndLog.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Pause failed: .*went away")));
        fireAndLog(audio.pause(), lcAudio, QStringLiteral("Pause"));
        QCOMPARE(player->calls, QStringList{QStringLiteral("pause")});
    }

    void viewsSeeEveryAnnouncedChange() {
        auto recorder = std::make_shared<ScriptedRecorder>();
        auto player = std::make_shared<ScriptedPlayer>();
        AudioProvider audio(recorder, player);
        // Reads the provider through real QML bindings, which update only when the property's
        // notify signal is emitted; a change that was not announced would leave the old value in
        // the view.
        QQmlEngine engine;
        QQmlComponent component(&engine);
        component.setData("import QtQml\n"
                          "QtObject {\n"
                          "    property QtObject audio\n"
                          "    readonly property int state: audio.state\n"
                          "    readonly property bool playing: audio.isPlaying\n"
                          "    readonly property double seconds: audio.position / 1e6\n"
                          "    readonly property double length: audio.duration / 1e6\n"
                          "}",
                          QUrl());
        // The provider is passed in at creation, so the bindings have an object to read from when
        // they are first evaluated.
        std::unique_ptr<QObject> view(component.createWithInitialProperties(
            {{QStringLiteral("audio"), QVariant::fromValue<QObject *>(&audio)}}));
        QVERIFY2(view, qPrintable(component.errorString()));
        // The view sees the recording state as a plain number: 0 when idle and 1 while recording.
        QCOMPARE(view->property("state").toInt(), 0);

        waitForTask(audio.startRecording());
        QCOMPARE(view->property("state").toInt(), 1);
        player->sendDuration(125000000);
        player->sendState(true, ProcessingState::Ready);
        player->sendPosition(61500000);
        QCOMPARE(view->property("playing").toBool(), true);
        // 61500000 microseconds divided by 1e6 give 61.5 seconds, and 125000000 give 125.
        QCOMPARE(view->property("seconds").toDouble(), 61.5);
        QCOMPARE(view->property("length").toDouble(), 125.0);
    }

    void disposeReleasesBothAndFallsSilent() {
        auto recorder = std::make_shared<ScriptedRecorder>();
        auto player = std::make_shared<ScriptedPlayer>();
        AudioProvider audio(recorder, player);
        QSignalSpy changed(&audio, &AudioProvider::changed);

        audio.dispose();
        // Release is the only call either double gets; nothing is stopped or paused separately
        // beforehand.
        QCOMPARE(recorder->calls, QStringList{QStringLiteral("release")});
        QCOMPARE(player->calls, QStringList{QStringLiteral("release")});
        // The test still holds the player, which can go on sending events after dispose, and none
        // of them may be announced.
        player->sendPosition(5000);
        player->sendState(true, ProcessingState::Ready);
        QCOMPARE(changed.size(), 0);
    }
};

ORVALIN_TEST_MAIN(TestAudioProvider)
#include "tst_audio_provider.moc"
