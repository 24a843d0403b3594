#pragma once

#include <QHash>
#include <QString>
#include <QTemporaryDir>
#include <memory>
#include <sndfile.h>

// Writes a recording the way the application's recorder does (WAV, 44 100 Hz, stereo, 16-bit)
// from speech clips and stretches of silence, so that long recordings with speech at known
// times build in seconds.
class RecordingBuilder {
public:
    explicit RecordingBuilder(const QString &path);
    ~RecordingBuilder();
    RecordingBuilder(const RecordingBuilder &) = delete;
    RecordingBuilder &operator=(const RecordingBuilder &) = delete;

    bool isOpen() const { return m_file != nullptr; }
    // Seconds written so far: where the next clip or silence starts.
    double seconds() const { return double(m_frames) / sampleRate; }
    bool appendSilence(double seconds);
    // Any clip GStreamer reads (headerless .raw as 16 kHz mono).
    bool appendClip(const QString &clip);
    // Adds `clips` on top of each other, each starting where the next stretch starts; the
    // stretch is as long as the longest clip.
    bool appendMixed(const QStringList &clips);
    // Completes the file's header.
    bool finish();

    static constexpr int sampleRate = 44100;

private:
    QList<qint16> framesOf(const QString &clip);

    SNDFILE *m_file = nullptr;
    sf_count_t m_frames = 0;
    QTemporaryDir m_converted;
    QHash<QString, QList<qint16>> m_clips;
};
