#include "services/answer_file.h"

#include "platform/errors.h"

#include <fcntl.h>

using namespace Qt::StringLiterals;

namespace {

constexpr qsizetype writeSize = 1 << 20;
// How much is written before the disk is asked to start on it. The commit waits until the whole
// file is on the disk; started along the way, that takes little longer than the last part.
constexpr qint64 writeOutEvery = 8 << 20;

PlatformError writeError(const QSaveFile &file) {
    return PlatformError(u"Cannot write %1: %2"_s.arg(file.fileName(), file.errorString()));
}

} // namespace

AnswerFile::AnswerFile(std::function<QString()> target)
    : m_target(std::move(target)) {
}

void AnswerFile::write(QByteArrayView bytes) {
    if (!m_file)
        open();
    m_pending.append(bytes);
    if (m_pending.size() >= writeSize)
        writePending();
}

void AnswerFile::writePending() {
    // A write cut short (the disk full, a size limit) is tried again for the rest, which then
    // fails with the reason.
    for (qsizetype done = 0; done < m_pending.size();) {
        const qint64 written = m_file->write(m_pending.constData() + done, m_pending.size() - done);
        if (written <= 0)
            throw writeError(*m_file);
        done += qsizetype(written);
    }
    m_notYetOnItsWay += m_pending.size();
    m_pending.resize(0); // keeps the capacity for the next pieces
    if (m_notYetOnItsWay >= writeOutEvery) {
        // Only a request to start: it neither waits nor fails the write.
        ::sync_file_range(m_file->handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
        m_notYetOnItsWay = 0;
    }
}

QString AnswerFile::commit() {
    if (!m_file)
        open(); // an empty body still gives its file
    writePending();
    if (!m_file->commit())
        throw writeError(*m_file);
    return m_file->fileName();
}

void AnswerFile::open() {
    auto file = std::make_unique<QSaveFile>(m_target());
    // The pieces are gathered here into large writes; a second buffer would only copy them again.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw writeError(*file);
    m_file = std::move(file);
    m_pending.reserve(writeSize + (16 << 10));
}
