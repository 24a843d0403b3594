/*
 * Plays real tone files through the audio player and checks the state, position and duration it
 * reports. Two WAV files are written once and shared: a short one for loading, and a long one for
 * tests that must catch playback in progress. Commands are awaited as tasks, while signals are
 * collected by a recorder attached at the point from which updates matter. Positions and durations
 * are in microseconds, although the tone lengths and update intervals are given in milliseconds.
 */
#include "host/plugins/audio_player_plugin.h"
#include "host/plugins/position_update_interval.h"
#include "platform/errors.h"
#include "task_wait.h"
#include "test_main.h"
#include "wav_files.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>

using namespace std::chrono_literals;

namespace {
// The defaulted comparison lets whole lists of updates be compared in one step.
struct StateUpdate {
    bool playing;
    ProcessingState processingState;
    bool operator==(const StateUpdate &) const = default;
};

// Every update the player sends, in order.
class Updates {
public:
    // Records only from construction on. Tests load the file first and attach this afterwards, so
    // that updates from loading do not mix with those under test.
    explicit Updates(Player &player) {
        QObject::connect(&player, &Player::stateChanged,
                         [this](bool playing, ProcessingState state) {
                             states.append({playing, state});
                         });
        QObject::connect(&player, &Player::positionChanged,
                         [this](qint64 position) { positions.append(position); });
    }
    QList<StateUpdate> states;
    QList<qint64> positions;
};

// Gives the error's text, or an empty string when the task succeeds. Only PlatformError is turned
// into text; another exception type passes through and fails the test.
QString errorOf(QCoro::Task<> task) {
    try {
        waitForTask(std::move(task));
    } catch (const PlatformError &error) {
        return error.text();
    }
    return {};
}
} // namespace

class TestAudioPlayerPlugin : public QObject {
    Q_OBJECT

    QString m_tone;
    QString m_longTone;

private slots:
    void initTestCase() {
        // 400 ms and 3000 ms, which the tests below expect back as durations of 400000 and 3000000
        // microseconds.
        m_tone = writeToneWav(QDir::home().filePath(QStringLiteral("tone.wav")), 400);
        m_longTone = writeToneWav(QDir::home().filePath(QStringLiteral("long.wav")), 3000);
    }

    void positionIntervalFollowsTheDuration_data() {
        QTest::addColumn<std::optional<qint64>>("durationUs");
        // The rows fit the duration divided by 800 and held between 16 and 200 ms: 13.6 s gives
        // 17, 40 s gives 50 and 160 s gives 200. One second would give about 1 ms and is raised to
        // 16, and an unknown duration gets the slowest rate.
        QTest::addColumn<int>("intervalMs");
        QTest::newRow("unknown") << std::optional<qint64>() << 200;
        QTest::newRow("empty") << std::optional<qint64>(0) << 16;
        QTest::newRow("one second") << std::optional<qint64>(1000000) << 16;
        QTest::newRow("just above the floor") << std::optional<qint64>(13600000) << 17;
        QTest::newRow("forty seconds") << std::optional<qint64>(40000000) << 50;
        QTest::newRow("at the ceiling") << std::optional<qint64>(160000000) << 200;
        QTest::newRow("an hour") << std::optional<qint64>(3600000000) << 200;
    }

    void positionIntervalFollowsTheDuration() {
        QFETCH(std::optional<qint64>, durationUs);
        QFETCH(int, intervalMs);
        QCOMPARE(positionUpdateInterval(durationUs).count(), intervalMs);
    }

    void aLoadedFileIsReadyAtZeroWithItsDuration() {
        QtAudioPlayer player;
        QSignalSpy durations(&player, &Player::durationChanged);
        waitForTask(player.setFile(m_tone));
        QCOMPARE(player.processingState(), ProcessingState::Ready);
        QVERIFY(!player.playing());
        QCOMPARE(player.position(), 0);
        QCOMPARE(player.duration(), std::optional<qint64>(400000));
        // Only the last signal is compared, so the player may announce other durations while it
        // loads.
        QCOMPARE(durations.last().at(0).value<std::optional<qint64>>(),
                 std::optional<qint64>(400000));
    }

    void setFileStartsFromZeroEvenForTheSameFile() {
        QtAudioPlayer player;
        waitForTask(player.setFile(m_longTone));
        waitForTask(player.play());
        // Playback must be well under way, here past 0.3 s, or a position of zero after reloading
        // would prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 300000, 10000);

        waitForTask(player.setFile(m_longTone));
        QCOMPARE(player.position(), 0);
        QVERIFY(!player.playing());
        QCOMPARE(player.processingState(), ProcessingState::Ready);
        QCOMPARE(player.duration(), std::optional<qint64>(3000000));
    }

    void setFileFailures_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("missing") << QStringLiteral("missing.wav") << QByteArray();
        QTest::newRow("not audio") << QStringLiteral("notes.wav") << QByteArray("just some text\n");
    }

    void setFileFailures() {
        QFETCH(QString, name);
        QFETCH(QByteArray, content);
        const QString path = QDir::home().filePath(name);
        // Empty content stands for a file that is not created at all. Otherwise the file object
        // closes at the end of this block, so the bytes are written out before the player opens
        // the path.
        if (!content.isEmpty()) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        QtAudioPlayer player;
        QVERIFY(!errorOf(player.setFile(path)).isEmpty());
        QVERIFY(!player.playing());
    }

    void aLaterSetFileSupersedesOneStillLoading() {
        QtAudioPlayer player;
        // The task begins running when it is created, so this load is already under way when the
        // second one starts. It is awaited only afterwards, to see how it ended.
        QCoro::Task<> first = player.setFile(m_longTone);
        waitForTask(player.setFile(m_tone));
        QCOMPARE(errorOf(std::move(first)), QStringLiteral("Loading was replaced by a later file"));
        // The short tone's length shows that the replaced load did not put its own result over the
        // later one.
        QCOMPARE(player.duration(), std::optional<qint64>(400000));
        QCOMPARE(player.processingState(), ProcessingState::Ready);
    }

    void requestsReportTheirStateAtOnce() {
        QtAudioPlayer player;
        waitForTask(player.setFile(m_longTone));
        Updates updates(player);
        waitForTask(player.play());
        // Exactly one update has arrived by the time play completes, so the caller need not wait
        // for the audio backend to learn the new state.
        QCOMPARE(updates.states, (QList<StateUpdate>{{true, ProcessingState::Ready}}));
        QTRY_VERIFY_WITH_TIMEOUT(player.position() > 200000, 10000);
        waitForTask(player.pause());
        QCOMPARE(updates.states.last(), (StateUpdate{false, ProcessingState::Ready}));
        const qint64 pausedAt = player.position();
        QVERIFY(pausedAt > 200000);
        // Pausing also sends the exact position, so a listener is not left with the last periodic
        // one.
        QCOMPARE(updates.positions.last(), pausedAt);

        waitForTask(player.seek(1000000));
        // The new position may be reported after the seek task has finished, hence the retry.
        QTRY_COMPARE(updates.positions.last(), 1000000);
        waitForTask(player.stop());
        // Stopping rewinds to zero but keeps the file loaded: the state remains Ready and the
        // duration is still known.
        QCOMPARE(updates.states.last(), (StateUpdate{false, ProcessingState::Ready}));
        QCOMPARE(updates.positions.last(), 0);
        QCOMPARE(player.duration(), std::optional<qint64>(3000000));
    }

    void theEndIsReportedAsCompleted() {
        QtAudioPlayer player;
        waitForTask(player.setFile(m_longTone));
        Updates updates(player);
        waitForTask(player.play());
        // The limit is far above the three seconds of sound, to leave room for a slow machine.
        QTRY_VERIFY_WITH_TIMEOUT(!updates.states.isEmpty()
                                     && updates.states.last().processingState
                                            == ProcessingState::Completed,
                                 15000);
        QCOMPARE(updates.states.last(), (StateUpdate{false, ProcessingState::Completed}));
        QCOMPARE(player.processingState(), ProcessingState::Completed);

        // Reported often while playing, never the same position twice in a row.
        QVERIFY2(updates.positions.size() >= 10,
                 qPrintable(QString::number(updates.positions.size())));
        // Strictly greater, so neither a repeated position nor a step backwards passes, including
        // around the end of the file.
        for (qsizetype i = 1; i < updates.positions.size(); ++i)
            QVERIFY(updates.positions[i] > updates.positions[i - 1]);

        // Rewinding leaves the end behind.
        waitForTask(player.seek(0));
        waitForTask(player.pause());
        // The state is allowed to settle after the calls return, so it is polled. Once it is
        // Ready, position and playing can be checked directly.
        QTRY_COMPARE(player.processingState(), ProcessingState::Ready);
        QCOMPARE(player.position(), 0);
        QVERIFY(!player.playing());
    }

    void playWithoutAFileFails() {
        QtAudioPlayer player;
        QCOMPARE(errorOf(player.play()), QStringLiteral("No audio file is loaded"));
        QVERIFY(!player.playing());
    }

    void releaseEndsPlaybackAndUpdates() {
        QtAudioPlayer player;
        waitForTask(player.setFile(m_longTone));
        waitForTask(player.play());
        // Attached after play, with no waiting before release, so anything recorded was sent by
        // release itself or after it.
        Updates updates(player);
        QSignalSpy durations(&player, &Player::durationChanged);
        player.release();
        // Another player moves on meanwhile, as the released one would have.
        QtAudioPlayer witness;
        waitForTask(witness.setFile(m_longTone));
        Updates witnessed(witness);
        waitForTask(witness.play());
        // Two updates from the second player show that enough time has passed for the released one
        // to have sent some too. Without this, the empty lists below could just mean that the test
        // looked too early.
        QTRY_VERIFY(witnessed.positions.size() >= 2);
        witness.release();
        QVERIFY(updates.states.isEmpty());
        QVERIFY(updates.positions.isEmpty());
        QCOMPARE(durations.size(), 0);
        // Release is final: both playing and loading a new file are refused with the same message.
        QCOMPARE(errorOf(player.play()), QStringLiteral("The audio player has been released"));
        QCOMPARE(errorOf(player.setFile(m_tone)),
                 QStringLiteral("The audio player has been released"));
    }
};

ORVALIN_TEST_MAIN(TestAudioPlayerPlugin)
#include "tst_audio_player_plugin.moc"
