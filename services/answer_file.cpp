#include "services/answer_file.h"

#include "platform/errors.h"

using namespace Qt::StringLiterals;

namespace {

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
    if (m_file->write(bytes.data(), bytes.size()) != bytes.size())
        throw writeError(*m_file);
}

QString AnswerFile::commit() {
    if (!m_file)
        open(); // an empty body still gives its file
    if (!m_file->commit())
        throw writeError(*m_file);
    return m_file->fileName();
}

void AnswerFile::open() {
    auto file = std::make_unique<QSaveFile>(m_target());
    // Curl hands over large blocks already; a second buffer would only copy them again.
    if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw writeError(*file);
    m_file = std::move(file);
}
