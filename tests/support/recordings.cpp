/*
 * Picks the latest recording by modification time, and checks a WAV in two steps: its header's
 * sizes against each other and the file, then the frame count libsndfile finds.
 */
#include "recordings.h"

#include "documents_folder.h"
#include "wav_files.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <sndfile.h>

QString newestRecording() {
    const QDir documents(documentsPath());
    const QStringList recordings =
        documents.entryList({QStringLiteral("recording_*.wav")}, QDir::Files, QDir::Time);
    return recordings.isEmpty() ? QString() : documents.filePath(recordings.first());
}

// A failed check returns from this function only, so the caller runs on.
void verifyCompleteRecording(const QString &path, RecordingEnd end) {
    const std::optional<WavHeader> header = readWavHeader(path);
    QVERIFY2(header, qPrintable(path));
    QCOMPARE(header->channels, 2);
    QCOMPARE(header->sampleRate, 44100u);
    QCOMPARE(header->bitsPerSample, 16);
    QVERIFY(header->dataSize > 0);
    QCOMPARE(header->dataSize % 4, 0u);
    // The RIFF size leaves out the first 8 bytes: data at offset 44, 400 bytes long, gives 436.
    QCOMPARE(qint64(header->riffSize), header->dataOffset + header->dataSize - 8);
    const qint64 after = header->fileSize - (header->dataOffset + header->dataSize);
    if (end == RecordingEnd::AsAsked)
        QCOMPARE(after, 0);
    else
        QVERIFY2(after >= 0 && after < 4, qPrintable(QString::number(after)));
    // Zeroed because libsndfile wants the format field 0 when opening for reading.
    SF_INFO info{};
    SNDFILE *file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    QVERIFY2(file, sf_strerror(nullptr));
    sf_close(file);
    QCOMPARE(info.frames, sf_count_t(header->dataSize / 4));
}
