#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <sndfile.h>
#include <vector>

// A write-only device that stores 16-bit PCM frames as a WAV file. The header is rewritten after
// every write, so the file on disk is a complete WAV at all times, also when the process dies.
class WavWriter : public QIODevice {
    Q_OBJECT
public:
    // Creates `path`, which must not exist yet. Throws PlatformError when it cannot.
    WavWriter(const QString &path, int sampleRate, int channels, QObject *parent = nullptr);
    ~WavWriter() override;

    QString path() const { return m_path; }
    // Completes the file; later writes fail. Throws PlatformError when the file cannot be
    // completed.
    void finish();

signals:
    // A write could not be stored (a full disk, for example); this and every later write fail.
    // What was written before stays in the file. `reason` names the cause.
    void writeFailed(const QString &reason);

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 size) override;

private:
    QString m_path;
    SNDFILE *m_file = nullptr;
    bool m_failed = false;
    qint64 m_frameBytes = 0;
    // Bytes of a frame that arrived split across two writes.
    QByteArray m_partialFrame;
    std::vector<short> m_samples;
};
