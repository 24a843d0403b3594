/*
 * Builds a 16-bit stereo WAV file piece by piece through libsndfile. Clips are converted once by
 * framesOf, kept in memory as interleaved samples and mixed before writing, and m_frames advances
 * with what was written. If the file could not be opened, or after finish(), appending returns
 * false.
 */
#include "recording_builder.h"

#include "recording_wav.h"

#include <algorithm>

RecordingBuilder::RecordingBuilder(const QString &path) {
    SF_INFO info{};
    info.samplerate = sampleRate;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(path.toUtf8().constData(), SFM_WRITE, &info);
}

RecordingBuilder::~RecordingBuilder() {
    finish();
}

// A second call returns false and does nothing, so the destructor can follow an explicit finish().
bool RecordingBuilder::finish() {
    if (!m_file)
        return false;
    const bool closed = sf_close(m_file) == 0;
    m_file = nullptr;
    return closed;
}

bool RecordingBuilder::appendSilence(double seconds) {
    // One second of zeros is reused: 2.5 seconds are written as 44100, 44100 and 22050 frames.
    const QList<qint16> zeros(2 * sampleRate, 0);
    auto frames = sf_count_t(seconds * sampleRate);
    while (m_file && frames > 0) {
        const sf_count_t block = std::min<sf_count_t>(frames, sampleRate);
        if (sf_writef_short(m_file, zeros.constData(), block) != block)
            return false;
        frames -= block;
        m_frames += block;
    }
    return m_file != nullptr;
}

QList<qint16> RecordingBuilder::framesOf(const QString &clip) {
    if (const auto known = m_clips.constFind(clip); known != m_clips.constEnd())
        return *known;
    const QString converted =
        m_converted.filePath(QString::number(m_clips.size()) + QStringLiteral(".wav"));
    QList<qint16> samples;
    if (writeAsRecording(clip, converted)) {
        SF_INFO info{};
        if (SNDFILE *file = sf_open(converted.toUtf8().constData(), SFM_READ, &info)) {
            samples.resize(qsizetype(info.frames * info.channels));
            // Shrinks the list to the frames really read, two samples each.
            samples.resize(qsizetype(sf_readf_short(file, samples.data(), info.frames) * 2));
            sf_close(file);
        }
    }
    // A failed conversion is remembered too, as an empty list, so it is not tried again.
    m_clips.insert(clip, samples);
    return samples;
}

bool RecordingBuilder::appendClip(const QString &clip) {
    return appendMixed({clip});
}

bool RecordingBuilder::appendMixed(const QStringList &clips) {
    QList<qint16> mixed;
    for (const QString &clip : clips) {
        const QList<qint16> samples = framesOf(clip);
        if (samples.isEmpty())
            return false;
        if (mixed.size() < samples.size())
            mixed.resize(samples.size(), 0);
        // The sum is formed as int and clamped: 30000 + 10000 becomes 32767 instead of wrapping to
        // a negative sample.
        for (qsizetype i = 0; i < samples.size(); ++i)
            mixed[i] = qint16(std::clamp(int(mixed[i]) + samples[i], -32768, 32767));
    }
    const sf_count_t frames = mixed.size() / 2;
    if (!m_file || sf_writef_short(m_file, mixed.constData(), frames) != frames)
        return false;
    m_frames += frames;
    return true;
}
