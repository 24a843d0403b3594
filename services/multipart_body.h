#pragma once

#include <QByteArray>
#include <QFile>
#include <QIODevice>
#include <QString>

// A multipart/form-data body with one text field followed by one file part, streamed from the
// file as it is read, so that a large upload never sits in memory. The file is opened and its
// size taken when the body is made, which fixes the exact length before anything is sent. The
// device is random access so that the HTTP client can rewind it to send it again after a
// redirect that keeps the method.
class MultipartBody : public QIODevice {
    Q_OBJECT
public:
    // Throws PlatformError when the file cannot be opened for reading.
    MultipartBody(const QString &fieldName, const QString &fieldValue, const QString &partName,
                  const QString &filePath, const QByteArray &boundary);

    // The value of the request's content-type header.
    QByteArray contentType() const;

    qint64 size() const override;
    bool isSequential() const override { return false; }
    bool seek(qint64 position) override;

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_boundary;
    QByteArray m_head; // everything before the file's bytes
    QFile m_file;
    qint64 m_fileSize = 0;
    QByteArray m_tail; // the line end after the file's bytes and the closing line
    qint64 m_position = 0;
};
