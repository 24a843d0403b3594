/*
 * Runs morphFile on real files in a temporary folder and judges it by what is left on disk. One
 * test writes a vowel as WAV, has ffmpeg convert it when the row names another container, morphs
 * it and reads the result's header back through libsndfile. The other gives morphFile an input or
 * a folder it must refuse, then checks the error text and that the output folder is empty. The
 * rows share one temporary directory, so a morph must replace the output that an earlier row left.
 */
#include "effects/morph_job.h"
#include "signal_measures.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <sndfile.h>

using namespace Qt::StringLiterals;

namespace {

// Reads through QIODevice, so the file is never held whole here; one that cannot be opened gives
// an empty array instead of a digest.
QByteArray sha256(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(&file);
    return hash.result();
}

// A one-second vowel as a 16-bit WAV at `rate` with `channels` copies of it.
void writeVowel(const QString &path, int rate, int channels) {
    const std::vector<float> vowel = SignalMeasures::vowel(150.0, 1.0, rate);
    // Interleaved order repeats each sample once per channel: with two channels a, b becomes a, a,
    // b, b.
    std::vector<float> interleaved;
    for (float sample : vowel)
        interleaved.insert(interleaved.end(), std::size_t(channels), sample);
    // When writing, libsndfile takes rate, channels and format from here, so they must be set
    // before sf_open; the rest stays zero.
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    // The count is in frames, not floats: one second of 44.1 kHz stereo is 44,100 frames but
    // 88,200 floats, and passing the larger number would read past the buffer.
    sf_writef_float(file, interleaved.data(), sf_count_t(vowel.size()));
    sf_close(file);
}

} // namespace

// A whole morph from file to file, as Apply Effect runs it: every container the file dialog
// offers, the format kept, the input untouched, and failures that leave nothing.
class TestMorphJob : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;

private slots:
    void everyContainerIsReadAndItsFormatKept_data() {
        // Rate and channels describe both the source and the expected output, so they differ
        // between rows to expose a morph that settles on one fixed format.
        QTest::addColumn<QString>("extension");
        QTest::addColumn<int>("rate");
        QTest::addColumn<int>("channels");
        QTest::newRow("WAV, 44.1 kHz stereo") << u"wav"_s << 44100 << 2;
        QTest::newRow("WAV, 22.05 kHz mono") << u"wav"_s << 22050 << 1;
        QTest::newRow("MP3") << u"mp3"_s << 44100 << 2;
        QTest::newRow("Ogg Vorbis") << u"ogg"_s << 48000 << 1;
        QTest::newRow("AAC in MP4") << u"m4a"_s << 44100 << 2;
        QTest::newRow("AAC, ADTS") << u"aac"_s << 22050 << 1;
    }
    void everyContainerIsReadAndItsFormatKept() {
        QFETCH(QString, extension);
        QFETCH(int, rate);
        QFETCH(int, channels);
        const QString wav = m_files.filePath(u"source.wav"_s);
        writeVowel(wav, rate, channels);
        QString input = wav;
        if (extension != u"wav") {
            input = m_files.filePath(u"source."_s + extension);
            // ffmpeg is run without its overwrite flag, so a leftover file of this name would stop
            // the conversion.
            QFile::remove(input);
            // The result is ffmpeg's exit code, or a negative number if it cannot start or
            // crashes, so the non-WAV rows need ffmpeg on the path.
            QCOMPARE(QProcess::execute(u"ffmpeg"_s, {u"-loglevel"_s, u"error"_s, u"-i"_s, wav,
                                                     u"-ar"_s, QString::number(rate), input}),
                     0);
        }
        const QByteArray inputHash = sha256(input);
        const QString output = m_files.filePath(u"morph_robot_1.wav"_s);
        morphFile(input, u"robot"_s, output);
        QCOMPARE(sha256(input), inputHash);

        SF_INFO info{};
        SNDFILE *file = sf_open(QFile::encodeName(output).constData(), SFM_READ, &info);
        QVERIFY(file);
        sf_close(file);
        // Only rate and channels follow the input; the container is 16-bit WAV even when the
        // source was MP3 or AAC.
        QCOMPARE(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
        QCOMPARE(info.samplerate, rate);
        QCOMPARE(info.channels, channels);
        // Lossy coders add a little of their own silence.
        QVERIFY2(std::abs(double(info.frames) / rate - 1.0) < 0.1,
                 qPrintable(QString::number(info.frames)));
    }

    void failuresLeaveNothing_data() {
        QTest::addColumn<QString>("inputName");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("outputFolder");
        QTest::addColumn<QString>("why");
        // The explicit length of 14 keeps the zero bytes; read as a C string, the content would
        // end after its first four characters.
        QTest::newRow("MIDI") << u"song.mid"_s << QByteArray("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14)
                              << u"out"_s << u"A MIDI file holds no recorded voice"_s;
        QTest::newRow("not audio") << u"notes.ogg"_s << QByteArray("plain text, not sound")
                                   << u"out"_s << u"The file could not be read as audio"_s;
        // Empty content asks for a proper WAV, so only the folder can be at fault; an empty reason
        // accepts whatever message comes.
        QTest::newRow("no such folder")
            << u"tone.wav"_s << QByteArray() << u"missing/deeper"_s << QString();
    }
    void failuresLeaveNothing() {
        QFETCH(QString, inputName);
        QFETCH(QByteArray, content);
        QFETCH(QString, outputFolder);
        QFETCH(QString, why);
        const QString input = m_files.filePath(inputName);
        if (content.isEmpty()) {
            writeVowel(input, 16000, 1);
        } else {
            // The file closes at the end of this block, which puts the bytes on disk before
            // morphFile opens it.
            QFile file(input);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        const QString folder = m_files.filePath(outputFolder);
        if (outputFolder == u"out")
            QVERIFY(QDir().mkpath(folder));
        // Stays empty unless a std::runtime_error arrives, so the check below also catches a morph
        // that wrongly succeeds.
        QString message;
        try {
            morphFile(input, u"echo"_s, folder + u"/morph_echo_1.wav"_s);
        } catch (const std::runtime_error &error) {
            message = QString::fromUtf8(error.what());
        }
        QVERIFY(!message.isEmpty());
        if (!why.isEmpty())
            QCOMPARE(message, why);
        // Hidden files are listed too, so a dot-named temporary file would be noticed; a folder
        // that does not exist lists as empty.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestMorphJob)
#include "tst_morph_job.moc"
