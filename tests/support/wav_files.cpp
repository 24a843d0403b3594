/*
 * Reads the header fields of a WAV file and writes sine tones to test with. The reader walks the
 * chunks in file order and stops at "data" without reading the samples. The writer lays down a
 * fixed 44-byte header and then the samples, and both use the little-endian order that RIFF
 * requires.
 */
#include "wav_files.h"

#include <QDataStream>
#include <QFile>
#include <cmath>
#include <numbers>

std::optional<WavHeader> readWavHeader(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QDataStream in(&file);
    in.setByteOrder(QDataStream::LittleEndian);

    WavHeader header;
    header.fileSize = file.size();
    char tag[4];
    if (in.readRawData(tag, 4) != 4 || QByteArray(tag, 4) != "RIFF")
        return std::nullopt;
    in >> header.riffSize;
    if (in.readRawData(tag, 4) != 4 || QByteArray(tag, 4) != "WAVE")
        return std::nullopt;

    bool haveFormat = false;
    while (in.readRawData(tag, 4) == 4) {
        quint32 size = 0;
        in >> size;
        const QByteArray id(tag, 4);
        if (id == "fmt ") {
            in >> header.audioFormat >> header.channels >> header.sampleRate >> header.byteRate
                >> header.blockAlign >> header.bitsPerSample;
            // Sixteen bytes of the chunk are already read. This skips a longer format's extension
            // and the pad byte after an odd size: 18 skips 2.
            in.skipRawData(int(size) - 16 + int(size % 2));
            haveFormat = true;
        } else if (id == "data") {
            header.dataSize = size;
            header.dataOffset = file.pos();
            // A "data" chunk met before "fmt " ends the walk with nothing.
            return haveFormat ? std::optional(header) : std::nullopt;
        } else {
            in.skipRawData(int(size + size % 2));
        }
    }
    return std::nullopt;
}

QString writeToneWav(const QString &path, int durationMs) {
    constexpr quint32 sampleRate = 44100;
    constexpr quint16 channels = 2;
    // The 64-bit product keeps tones beyond about 97 seconds from wrapping; 500 ms gives 22050
    // frames.
    const quint32 frames = quint32(qint64(sampleRate) * durationMs / 1000);
    const quint32 dataSize = frames * channels * 2;

    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("Cannot write %s", qPrintable(path));
    QDataStream out(&file);
    out.setByteOrder(QDataStream::LittleEndian);
    out.writeRawData("RIFF", 4);
    // 36 counts "WAVE" (4), the format chunk (24) and the data chunk's header (8); 500 ms gives
    // 88236.
    out << quint32(36 + dataSize);
    out.writeRawData("WAVEfmt ", 8);
    out << quint32(16) << quint16(1) << channels << sampleRate << quint32(sampleRate * channels * 2)
        << quint16(channels * 2) << quint16(16);
    out.writeRawData("data", 4);
    out << dataSize;
    for (quint32 frame = 0; frame < frames; ++frame) {
        const double phase = 2 * std::numbers::pi * 440.0 * frame / sampleRate;
        const auto sample = qint16(std::lround(8000 * std::sin(phase)));
        out << sample << sample;
    }
    return path;
}
