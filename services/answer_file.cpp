#include "answer_file.h"

#include "errors.h"
#include "own_connection.h"

#include <QNetworkReply>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype bufferSize = 1 << 20;
} // namespace

AnswerFile::AnswerFile(std::function<QString()> target)
    : m_target(std::move(target)) {
}

void AnswerFile::watch(QNetworkReply *reply) {
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_connections,
                     [this, reply] { begin(reply); });
    QObject::connect(reply, &QIODevice::readyRead, &m_connections, [this, reply] {
        if (reply == m_saving)
            take(reply);
    });
}

QString AnswerFile::finish(QNetworkReply *reply) {
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (reply != m_saving || completeStatus(reply) != 200) {
        m_file.reset();
        return {};
    }
    take(reply);
    if (m_failure)
        std::rethrow_exception(m_failure);
    if (bodyCutOff(reply, m_saved)) {
        m_file.reset();
        return {};
    }
    if (!m_file->commit())
        throw PlatformError(
            u"Cannot write %1: %2"_s.arg(m_file->fileName(), m_file->errorString()));
    return m_file->fileName();
}

void AnswerFile::begin(QNetworkReply *reply) {
    if (m_saving || m_failure
        || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200)
        return;
    try {
        const QString path = m_target();
        auto file = std::make_unique<QSaveFile>(path);
        // The reused buffer already gives large writes; a second buffer would only copy again.
        if (!file->open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            throw PlatformError(u"Cannot write %1: %2"_s.arg(path, file->errorString()));
        m_file = std::move(file);
        m_saving = reply;
        m_buffer.resize(bufferSize);
    } catch (...) {
        fail(reply, std::current_exception());
    }
}

void AnswerFile::take(QNetworkReply *reply) {
    while (m_file) {
        const qint64 read = reply->read(m_buffer.data(), m_buffer.size());
        if (read <= 0)
            return;
        m_saved += read;
        if (m_file->write(m_buffer.constData(), read) != read) {
            fail(reply, std::make_exception_ptr(PlatformError(u"Cannot write %1: %2"_s.arg(
                            m_file->fileName(), m_file->errorString()))));
        }
    }
}

void AnswerFile::fail(QNetworkReply *reply, std::exception_ptr failure) {
    m_failure = std::move(failure);
    m_file.reset(); // drops the temporary file
    reply->abort();
}
