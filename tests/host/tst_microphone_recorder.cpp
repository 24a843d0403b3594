/*
 * Tests the microphone recorder and the WAV writer through the files they leave behind. Cases that
 * need another sound server, or a process that can be killed, run a child program and read its
 * output; the others use MicrophoneRecorder or WavWriter directly. The files are then checked by
 * their header fields, and in places by libsndfile as a second opinion. Tests that record wait for
 * the file to grow past a given size first, so that there is sound in it before the recording is
 * ended.
 */
#include "file_size_limit.h"
#include "host/plugins/microphone_recorder_plugin.h"
#include "host/plugins/wav_writer.h"
#include "task_wait.h"
#include "test_main.h"
#include "wav_files.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSignalSpy>
#include <sndfile.h>

namespace {
// An empty server leaves the inherited environment as it is, so the child uses the same sound
// server as the tests.
QProcessEnvironment environmentWithSoundServer(const QString &server) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!server.isEmpty())
        environment.insert(QStringLiteral("PULSE_SERVER"), server);
    return environment;
}

// Frames and format as libsndfile, a reader independent of our header code, sees them.
SF_INFO readableAudio(const QString &path) {
    // The zeroed structure matters: libsndfile wants the format field to be 0 when it opens a file
    // for reading.
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (file)
        sf_close(file);
    else
        info.frames = -1;
    // No readable file has -1 frames, so a file that fails to open also fails the caller's
    // comparison.
    return info;
}

// Holds only for a finished recording, whose header counts the whole file. A failed check returns
// from this helper alone; the calling test is marked as failed but runs on.
void verifyCompleteWav(const QString &path) {
    const std::optional<WavHeader> header = readWavHeader(path);
    QVERIFY(header);
    QCOMPARE(header->channels, 2);
    QCOMPARE(header->sampleRate, 44100u);
    QCOMPARE(header->bitsPerSample, 16);
    // The RIFF size leaves out the first 8 bytes of the file, the "RIFF" tag and the size field
    // itself.
    QCOMPARE(qint64(header->riffSize), header->fileSize - 8);
    QCOMPARE(header->dataOffset + header->dataSize, header->fileSize);
    QVERIFY(header->dataSize > 0);
}
} // namespace

class TestMicrophoneRecorder : public QObject {
    Q_OBJECT

    QString m_child = QStringLiteral(RECORDING_CHILD);

    // The tests use different names, because start() refuses a path that already exists.
    QString pathFor(const QString &name) const { return QDir::home().filePath(name); }

private slots:
    // The sound server is chosen through the environment, so the question is put in a child
    // process started with the row's server.
    void permissionFollowsTheDefaultInput_data() {
        QTest::addColumn<QString>("soundServer");
        QTest::addColumn<QString>("answer");
        QTest::newRow("null source") << QString() << QStringLiteral("yes");
        QTest::newRow("no sound server")
            << QStringLiteral("unix:/nonexistent/pulse/native") << QStringLiteral("no");
    }

    void permissionFollowsTheDefaultInput() {
        QFETCH(QString, soundServer);
        QFETCH(QString, answer);
        QProcess child;
        child.setProcessEnvironment(environmentWithSoundServer(soundServer));
        child.start(m_child, {QStringLiteral("permission")});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(QString::fromUtf8(child.readAllStandardOutput()).trimmed(), answer);
    }

    // Asking only reads the device list the sound server keeps: the microphone is never opened,
    // which the server would announce as a new recording stream ("source-output").
    void askingPermissionNeverOpensTheMicrophone() {
        QProcess events;
        events.start(QStringLiteral("pactl"), {QStringLiteral("subscribe")});
        QVERIFY(events.waitForStarted());
        // The server reports events in order, so a change of the source's volume marks a point
        // in them. The volume is changed until the change is reported, since the subscription
        // may take a moment to start.
        QByteArray seen;
        // Counts on across both marks, so the volume alternates, 90% for the first change and 95%
        // for the second, and a call never repeats the volume set just before.
        int changes = 0;
        const auto mark = [&] {
            return QTest::qWaitFor(
                [&] {
                    // Output is gathered before the check, and kept, so an event line that arrives
                    // in two pieces is still found.
                    seen += events.readAllStandardOutput();
                    if (seen.contains("'change' on source #"))
                        return true;
                    QProcess::execute(
                        QStringLiteral("pactl"),
                        {QStringLiteral("set-source-volume"), QStringLiteral("mic"),
                         ++changes % 2 ? QStringLiteral("90%") : QStringLiteral("95%")});
                    return false;
                },
                10000);
        };
        QVERIFY(mark());
        // Drops what was reported up to the first mark, so that recording streams opened before
        // the questions are not held against them.
        seen.clear();

        MicrophoneRecorder recorder;
        for (int i = 0; i < 3; ++i)
            QVERIFY(waitForTask(recorder.hasPermission()));
        QVERIFY(mark());
        events.kill();
        events.waitForFinished();
        QVERIFY2(!seen.contains("source-output"), seen.constData());
    }

    void startWithoutAnInputFailsAndLeavesNoFile() {
        const QString path = pathFor(QStringLiteral("no-device.wav"));
        QProcess child;
        child.setProcessEnvironment(
            environmentWithSoundServer(QStringLiteral("unix:/nonexistent/pulse/native")));
        child.start(m_child, {QStringLiteral("record"), path});
        QVERIFY(child.waitForFinished(20000));
        QCOMPARE(child.exitCode(), 1);
        const QString errors = QString::fromUtf8(child.readAllStandardError());
        // The message must be the last thing printed and start a line of its own, after the other
        // output.
        QVERIFY2(errors.trimmed().endsWith(u"\nNo microphone is available"), qPrintable(errors));
        QVERIFY(!QFile::exists(path));
    }

    void aKilledRecordingLeavesAReadableWav() {
        const QString path = pathFor(QStringLiteral("killed.wav"));
        QProcess child;
        child.start(m_child, {QStringLiteral("record"), path});
        // The child prints "recording" once it has started, so the wait for the file below does
        // not include its start-up.
        QVERIFY(child.waitForReadyRead(20000));
        QCOMPARE(child.readLine().trimmed(), QByteArray("recording"));
        // A frame is 4 bytes, two channels of 16 bits, so beyond a 44-byte header this is one
        // second of sound, 176400 bytes.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 44 + 4 * 44100, 10000);
        child.kill();
        QVERIFY(child.waitForFinished(5000));

        const std::optional<WavHeader> header = readWavHeader(path);
        QVERIFY(header);
        QCOMPARE(header->channels, 2);
        QCOMPARE(header->sampleRate, 44100u);
        QCOMPARE(header->bitsPerSample, 16);
        // The header is rewritten right after each block of samples, so at most the block being
        // written when the process died is not counted yet.
        QVERIFY(header->dataSize > 0);
        // Whole frames only: a remainder would mean that the header counts half a frame.
        QCOMPARE(header->dataSize % 4, 0u);
        QVERIFY(header->dataOffset + header->dataSize <= header->fileSize);
        // The RIFF size follows the counted data, not the file's length: with data at offset 44
        // and 4096 bytes counted it is 4132, even if more bytes lie behind them.
        QCOMPARE(qint64(header->riffSize), header->dataOffset + header->dataSize - 8);

        const SF_INFO audio = readableAudio(path);
        QCOMPARE(audio.frames, sf_count_t(header->dataSize / 4));
        QCOMPARE(audio.samplerate, 44100);
        QCOMPARE(audio.channels, 2);
    }

    void startNeverReplacesAnExistingFile() {
        const QString path = pathFor(QStringLiteral("taken.wav"));
        QFile taken(path);
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("an earlier recording");
        taken.close();

        MicrophoneRecorder recorder;
        try {
            waitForTask(recorder.start(path, RecordingSettings{}));
            QFAIL("start should have failed");
        } catch (const PlatformError &error) {
            // The refusal comes as an exception out of the awaited task and names the path.
            QVERIFY2(error.text().startsWith(u"Cannot create " + path), qPrintable(error.text()));
        }
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), QByteArray("an earlier recording"));
        // The failed start must not count as a running recording, so stop() has no path to give.
        QVERIFY(!waitForTask(recorder.stop()));
    }

    void aNewStartCompletesTheRunningRecording() {
        const QString first = pathFor(QStringLiteral("first.wav"));
        const QString second = pathFor(QStringLiteral("second.wav"));
        MicrophoneRecorder recorder;
        QVERIFY(waitForTask(recorder.hasPermission()));
        waitForTask(recorder.start(first, RecordingSettings{}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(first).size() > 44 + 4 * 4410, 10000);
        // Has to be set up before the second start(), which logs the warning; the test also fails
        // if the warning never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("replaces")));
        waitForTask(recorder.start(second, RecordingSettings{}));
        // Checked without waiting: the first file must be complete by the time the second start()
        // has finished.
        verifyCompleteWav(first);
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(second).size() > 44 + 4 * 4410, 10000);
        QCOMPARE(waitForTask(recorder.stop()), std::optional(second));
        verifyCompleteWav(second);
    }

    void releaseCompletesTheRecordingAndRefusesNewOnes() {
        const QString path = pathFor(QStringLiteral("released.wav"));
        MicrophoneRecorder recorder;
        waitForTask(recorder.start(path, RecordingSettings{}));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(path).size() > 44 + 4 * 4410, 10000);
        recorder.release();
        // Also checked without waiting, as release() must have completed the file when it returns.
        verifyCompleteWav(path);
        try {
            waitForTask(recorder.start(pathFor(QStringLiteral("later.wav")), RecordingSettings{}));
            QFAIL("start after release should have failed");
        } catch (const PlatformError &) {
        }
        // A refused start must not leave an empty file behind either.
        QVERIFY(!QFile::exists(pathFor(QStringLiteral("later.wav"))));
    }

    // A full disk: the write that does not fit fails with the system's reason, once, and every
    // later write fails too; the file stays a valid WAV of what it holds.
    void aFailedWriteIsReportedOnceAndKeepsWhatWasWritten() {
        const QString path = pathFor(QStringLiteral("full.wav"));
        const QByteArray block(4 * 1024, '\x11');
        WavWriter writer(path, 44100, 2);
        QSignalSpy failed(&writer, &WavWriter::writeFailed);
        {
            // Room for exactly ten more blocks of 4096 bytes, counted from the file's size after
            // the writer was made. Ten writes fit and the eleventh fails. The limit ends with this
            // scope, before finish() is called.
            const FileSizeLimit limit(QFileInfo(path).size() + 10 * block.size());
            for (int i = 0; i < 10; ++i)
                QCOMPARE(writer.write(block), block.size());
            QCOMPARE(writer.write(block), -1);
            QCOMPARE(writer.write(block), -1);
        }
        QCOMPARE(failed.count(), 1);
        QCOMPARE(failed.first().first().toString(), QStringLiteral("File too large"));
        writer.finish();

        const std::optional<WavHeader> header = readWavHeader(path);
        QVERIFY(header);
        QCOMPARE(header->dataSize, quint32(10 * block.size()));
        QCOMPARE(header->dataOffset + header->dataSize, header->fileSize);
        // 40960 bytes at 4 bytes a frame are 10240 frames, which libsndfile must find too.
        QCOMPARE(readableAudio(path).frames, sf_count_t(10 * block.size() / 4));
    }

    void writerKeepsFramesThatArriveSplit() {
        const QString path = pathFor(QStringLiteral("split.wav"));
        QByteArray samples;
        for (int i = 0; i < 4000; ++i) {
            // Runs from -9000 to 18993, within 16 bits, and neighbouring samples differ, so a lost
            // or shifted byte shows up in the comparison.
            const auto value = qint16(i * 7 - 9000);
            samples.append(reinterpret_cast<const char *>(&value), sizeof value);
        }
        WavWriter writer(path, 44100, 2);
        // Pieces of 3 bytes fit neither the 2-byte samples nor the 4-byte frames. The 8000 bytes
        // make 2666 such pieces and a last one of 2, and write() must report the full length of
        // the piece even when it ends inside a frame.
        for (qsizetype at = 0; at < samples.size(); at += 3)
            QCOMPARE(writer.write(samples.mid(at, 3)), qMin<qint64>(3, samples.size() - at));
        writer.finish();

        const std::optional<WavHeader> header = readWavHeader(path);
        QVERIFY(header);
        QCOMPARE(header->dataSize, quint32(samples.size()));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        file.seek(header->dataOffset);
        QCOMPARE(file.readAll(), samples);
    }
};

ORVALIN_TEST_MAIN(TestMicrophoneRecorder)
#include "tst_microphone_recorder.moc"
