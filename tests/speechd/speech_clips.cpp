/*
 * Supplies speech whose words are known, for comparison with what a recognizer hears. Clips come
 * from a transcript list, and a recording of a wanted length is built by repeating them with
 * silence between. A command-line tool run as a child process gives a reference transcript.
 * Failures are reported as empty values, so callers must check for them.
 */
#include "speech_clips.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <sndfile.h>

using namespace Qt::StringLiterals;

namespace SpeechClips {

QList<Clip> readSpeech() {
    QList<Clip> clips;
    QFile transcripts(testData + u"/librivox/transcription"_s);
    if (!transcripts.open(QIODevice::ReadOnly))
        return clips;
    // "<s> words </s> (clip-id)"
    static const QRegularExpression line(u"^<s> (.*) </s> \\((.*)\\)$"_s);
    // "<s> a b </s> (x)" gives the path librivox/x.wav and the transcript "a b". Trimming removes
    // a carriage return that would defeat the closing anchor; lines that do not match, such as the
    // empty one after the last newline, are skipped.
    for (const QByteArray &text : transcripts.readAll().split('\n')) {
        const auto match = line.match(QString::fromUtf8(text).trimmed());
        if (match.hasMatch())
            clips.append(
                {testData + u"/librivox/"_s + match.captured(2) + u".wav"_s, match.captured(1)});
    }
    return clips;
}

Clip command() {
    return {testData + u"/goforward.raw"_s, u"go forward ten meters"_s};
}

namespace {

constexpr int sampleRate = 16000;

QList<qint16> samplesOf(const QString &path) {
    SF_INFO info{};
    SNDFILE *file = sf_open(path.toUtf8().constData(), SFM_READ, &info);
    if (!file || info.samplerate != sampleRate || info.channels != 1)
        return {};
    QList<qint16> samples(qsizetype(info.frames));
    // Shrinks the list to the frames really read, in case the header promised more.
    samples.resize(qsizetype(sf_readf_short(file, samples.data(), info.frames)));
    sf_close(file);
    return samples;
}

} // namespace

QString writeReadSpeech(const QString &path, double seconds) {
    QList<QList<qint16>> speech;
    QStringList transcripts;
    for (const Clip &clip : readSpeech()) {
        speech.append(samplesOf(clip.path));
        transcripts.append(clip.transcript);
        // One unreadable clip fails the whole recording; otherwise the transcript would contain
        // words that are not in the audio.
        if (speech.last().isEmpty())
            return {};
    }
    if (speech.isEmpty())
        return {};
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE *file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
    if (!file)
        return {};
    // 16000 * 6 / 10 is 9600 samples, or 0.6 s of silence.
    const QList<qint16> pause(sampleRate * 6 / 10, 0);
    QStringList said;
    sf_count_t written = 0;
    // The length is checked only between full rounds, so the file may run longer: if a round takes
    // 30 s, asking for 70 s gives three rounds, 90 s.
    while (written < sf_count_t(seconds * sampleRate)) {
        for (qsizetype i = 0; i < speech.size(); ++i) {
            written += sf_write_short(file, speech[i].constData(), speech[i].size());
            written += sf_write_short(file, pause.constData(), pause.size());
            said.append(transcripts[i]);
        }
    }
    // libsndfile completes the header on closing, so a failure here also means there is no usable
    // file.
    return sf_close(file) == 0 ? said.join(u' ') : QString();
}

QString toolTranscript(const QString &path) {
    QProcess tool;
    tool.start(u"pocketsphinx_continuous"_s, {u"-infile"_s, path});
    // Waits up to 15 minutes; a tool that cannot be started also ends up here as a failure.
    if (!tool.waitForFinished(900'000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput()).simplified();
}

} // namespace SpeechClips
