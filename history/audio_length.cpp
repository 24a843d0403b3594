/*
 * Takes the frame count and sample rate from libsndfile's header information, so the audio itself
 * is never decoded.
 */
#include "history/audio_length.h"

#include <QFile>
#include <sndfile.h>

std::chrono::milliseconds audioLengthOf(const QString &path) {
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file)
        return std::chrono::milliseconds(0);
    sf_close(file);
    if (info.samplerate <= 0)
        return std::chrono::milliseconds(0);
    // Multiplying first keeps the fraction: 66150 frames at 44100 Hz give 1500 ms, not 1000.
    return std::chrono::milliseconds(info.frames * 1000 / info.samplerate);
}
