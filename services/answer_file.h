#pragma once

#include <QByteArray>
#include <QObject>
#include <QSaveFile>
#include <QString>
#include <exception>
#include <functional>
#include <memory>

class QNetworkReply;

// Saves the body of a 200 answer to a file while it arrives instead of holding it in memory. The
// file is opened once the answer's status is known, written through one reused buffer, and put
// in place (replacing a file of the same name) only when the whole body is there, as many bytes
// as announced; until then it is a temporary file in the same folder, so a failed write or an
// answer cut short leaves nothing behind. Any other answer is left in its reply untouched.
class AnswerFile {
public:
    // `target` names the file; it is asked when a 200 answer begins and may throw.
    explicit AnswerFile(std::function<QString()> target);

    // Follows a reply from its start.
    void watch(QNetworkReply *reply);
    // Once the final reply has finished: the saved file's path, or an empty text when the reply is
    // not a complete 200 answer. Throws the failure to find, open or write the file, which also
    // stopped the reply.
    QString finish(QNetworkReply *reply);
    // The body bytes that went to the file.
    qint64 bytesSaved() const { return m_saved; }

private:
    void begin(QNetworkReply *reply);
    void take(QNetworkReply *reply);
    void fail(QNetworkReply *reply, std::exception_ptr failure);

    std::function<QString()> m_target;
    std::unique_ptr<QSaveFile> m_file;
    QNetworkReply *m_saving = nullptr;
    qint64 m_saved = 0;
    std::exception_ptr m_failure;
    QByteArray m_buffer;
    QObject m_connections; // ends the signal connections together with this object
};
