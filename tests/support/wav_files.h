#pragma once

#include <QString>
#include <QtGlobal>
#include <optional>

// What the RIFF header of a PCM WAV file says, next to the file's real size.
struct WavHeader {
    quint32 riffSize = 0;
    quint16 audioFormat = 0;
    quint16 channels = 0;
    quint32 sampleRate = 0;
    quint32 byteRate = 0;
    quint16 blockAlign = 0;
    quint16 bitsPerSample = 0;
    quint32 dataSize = 0;
    qint64 dataOffset = 0;
    qint64 fileSize = 0;
};

// Walks the chunks of a RIFF/WAVE file; nothing when it is not one or has no "fmt " and "data".
std::optional<WavHeader> readWavHeader(const QString &path);

// Writes a 44 100 Hz, 2-channel, 16-bit PCM sine tone lasting `durationMs`; returns the path.
QString writeToneWav(const QString &path, int durationMs);
