#pragma once

#include <QByteArrayView>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <memory>

// The body of a 200 synthesis answer, saved while it arrives instead of held in memory. The file
// is opened with the first bytes and put in place (replacing a file of the same name) only when
// the whole body is there; until then it is a temporary file in the same folder, so a failed
// write or an answer cut short leaves nothing behind.
class AnswerFile {
public:
    // `target` names the file; it is asked when the body begins and may throw.
    explicit AnswerFile(std::function<QString()> target);

    // Throws PlatformError when the file cannot be found, opened or written.
    void write(QByteArrayView bytes);
    // The complete body is there: puts the file in place and answers its path. Throws as write.
    QString commit();

private:
    void open();
    // Writes what has been gathered.
    void writePending();

    std::function<QString()> m_target;
    std::unique_ptr<QSaveFile> m_file;
    // Curl hands a body over in pieces of at most 16 KiB, whatever its buffer size; they are
    // gathered here into large writes.
    QByteArray m_pending;
    // Written since the disk was last asked to start writing the file out.
    qint64 m_notYetOnItsWay = 0;
};
