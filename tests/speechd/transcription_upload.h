#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>

class QNetworkReply;

// One POST /api/transcribe of a file through Qt's HTTP client, as a multipart form with the
// "language" field and the "audio" file part. A streamed upload asks for
// application/x-ndjson and collects the answer's lines as they arrive.
class TranscriptionUpload : public QObject {
    Q_OBJECT
public:
    enum class Answer { plain, streamed };
    Q_ENUM(Answer)

    TranscriptionUpload(const QString &serviceUrl, const QString &audioPath, Answer answer,
                        const QByteArray &language = "en");
    ~TranscriptionUpload() override;

    // Waits until the answer has ended (or the upload was aborted); false after `limitMs`.
    bool waitForEnd(int limitMs = 600'000);
    // Closes the connection at once, as a client that gives up.
    void abort();

    bool ended() const { return m_ended; }
    int status() const { return m_status; }
    QByteArray contentType() const { return m_contentType; }
    QByteArray body() const { return m_body; }
    // The answer's JSON object (the last line of a streamed one).
    QJsonObject json() const;
    // The lines of a streamed answer, parsed, in order.
    QList<QJsonObject> lines() const { return m_lines; }
    qint64 bytesSent() const { return m_bytesSent; }
    // Whether the whole form has been sent.
    bool uploadComplete() const { return m_bytesTotal > 0 && m_bytesSent == m_bytesTotal; }

signals:
    void lineArrived(const QJsonObject &line);
    void uploadProgress(qint64 sent, qint64 total);
    void finished();

private:
    void readLines();

    QNetworkAccessManager m_manager;
    QNetworkReply *m_reply = nullptr;
    bool m_ended = false;
    int m_status = 0;
    QByteArray m_contentType;
    QByteArray m_body;
    qsizetype m_parsed = 0;
    QList<QJsonObject> m_lines;
    qint64 m_bytesSent = 0;
    qint64 m_bytesTotal = 0;
};

// A whole upload, waited for.
struct TranscriptionAnswer {
    int status = 0;
    QByteArray contentType;
    QByteArray body;
    QJsonObject json;
    QList<QJsonObject> lines;
};
TranscriptionAnswer transcribeFile(const QString &serviceUrl, const QString &audioPath,
                                   TranscriptionUpload::Answer answer);
