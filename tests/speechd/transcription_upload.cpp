/*
 * Sends a recording as a form and gathers the answer from the network reply's signals. Arriving
 * bytes are appended to m_body, from which readLines() takes the complete lines of a streamed
 * answer; the end of the reply sets the status and emits finished(). Nothing moves without a
 * running event loop, which waitForEnd() provides. transcribeFile() wraps the whole sequence and
 * returns copies of the results.
 */
#include "transcription_upload.h"

#include <QEventLoop>
#include <QFile>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkReply>
#include <QTimer>

TranscriptionUpload::TranscriptionUpload(const QString &serviceUrl, const QString &audioPath,
                                         Answer answer, const QByteArray &language) {
    auto *form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart languagePart;
    languagePart.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QByteArray(R"(form-data; name="language")"));
    languagePart.setBody(language);
    form->append(languagePart);
    QHttpPart audioPart;
    audioPart.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("audio/wav"));
    audioPart.setHeader(QNetworkRequest::ContentDispositionHeader,
                        QByteArray(R"(form-data; name="audio"; filename="recording.wav")"));
    // The form reads from this file while it is being sent, so the file must live as long as the
    // form. The form in turn is given to the reply below, and deleting the reply frees all three.
    auto *file = new QFile(audioPath, form);
    file->open(QIODevice::ReadOnly);
    audioPart.setBodyDevice(file);
    form->append(audioPart);

    QNetworkRequest request(QUrl(serviceUrl + QStringLiteral("/api/transcribe")));
    if (answer == Answer::streamed)
        request.setRawHeader("Accept", "application/x-ndjson, application/json");
    // Zero turns the transfer timeout off, so a long silence while the service works does not end
    // the request.
    request.setTransferTimeout(0);
    m_reply = m_manager.post(request, form);
    form->setParent(m_reply);
    connect(m_reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
        m_bytesSent = sent;
        m_bytesTotal = total;
        emit uploadProgress(sent, total);
    });
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        m_body += m_reply->readAll();
        readLines();
    });
    connect(m_reply, &QNetworkReply::finished, this, [this] {
        // Without an HTTP answer the attribute is missing and the status becomes 0.
        m_status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        m_contentType = m_reply->rawHeader("Content-Type");
        if (m_reply->isOpen()) // not after an abort
            m_body += m_reply->readAll();
        // Run before finished() is emitted, so that every lineArrived() comes ahead of it.
        readLines();
        m_ended = true;
        emit finished();
    });
}

TranscriptionUpload::~TranscriptionUpload() {
    if (m_reply) {
        // abort() emits finished() at once, which would otherwise run the handler above on an
        // object being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
        delete m_reply;
    }
}

void TranscriptionUpload::readLines() {
    if (!m_reply->rawHeader("Content-Type").startsWith("application/x-ndjson"))
        return;
    // m_parsed is where the first unread line starts. After {"a":1}, a newline and half of another
    // object it stands at 8, and the half waits in m_body for its newline.
    for (qsizetype end = m_body.indexOf('\n', m_parsed); end >= 0;
         end = m_body.indexOf('\n', m_parsed)) {
        const QJsonObject line =
            QJsonDocument::fromJson(m_body.mid(m_parsed, end - m_parsed)).object();
        // Moved on before the signal, so a slot that runs an event loop cannot cause the same line
        // to be parsed twice.
        m_parsed = end + 1;
        m_lines.append(line);
        emit lineArrived(line);
    }
}

bool TranscriptionUpload::waitForEnd(int limitMs) {
    // finished() is emitted once; a wait begun after it would last the full limit.
    if (m_ended)
        return true;
    QEventLoop loop;
    connect(this, &TranscriptionUpload::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    loop.exec();
    return m_ended;
}

void TranscriptionUpload::abort() {
    // The reply still emits finished(), so m_ended is set and the part of the answer received so
    // far stays readable.
    m_reply->abort();
}

QJsonObject TranscriptionUpload::json() const {
    if (!m_lines.isEmpty())
        return m_lines.last();
    // A body that is not a JSON object gives an empty object.
    return QJsonDocument::fromJson(m_body).object();
}

TranscriptionAnswer transcribeFile(const QString &serviceUrl, const QString &audioPath,
                                   TranscriptionUpload::Answer answer) {
    TranscriptionUpload upload(serviceUrl, audioPath, answer);
    upload.waitForEnd();
    return {upload.status(), upload.contentType(), upload.body(), upload.json(), upload.lines()};
}
