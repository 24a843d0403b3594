/*
 * Routes each piece of a response body by the status and the chosen OkBody mode. Curl calls
 * receive(), which passes the piece to take(); a false answer from there aborts the transfer. The
 * reason stays behind in the flags or in m_failure, for the owner to look at once curl has
 * returned. attach() has to come before the transfer, and the reader must outlive it, since curl
 * holds a bare pointer to it.
 */
#include "services/answer_reader.h"

#include "services/answer_file.h"
#include "services/answer_lines.h"
#include "services/outgoing_request.h"

namespace {

bool isFollowedRedirect(CURL *easy, long status) {
    if (!isRedirect(status))
        return false;
    // Curl gives no URL when the redirect names no location; such an answer counts as final and
    // its body is kept.
    char *location = nullptr;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
    return location != nullptr;
}

bool isLineStream(CURL *easy) {
    char *contentType = nullptr;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType);
    if (!contentType)
        return false;
    // Parameters and case are ignored: "Application/X-NDJSON; charset=utf-8" still matches.
    const QByteArray type = QByteArray(contentType).split(';').first().trimmed().toLower();
    return type == "application/x-ndjson";
}

} // namespace

AnswerReader::AnswerReader(CURL *easy, OkBody okBody, Limits limits, AnswerFile *okFile,
                           AnswerLines *okLines)
    : m_easy(easy)
    , m_okBody(okBody)
    , m_limits(limits)
    , m_okFile(okFile)
    , m_okLines(okLines) {
}

void AnswerReader::attach() {
    curl_easy_setopt(m_easy, CURLOPT_WRITEFUNCTION, &AnswerReader::receive);
    curl_easy_setopt(m_easy, CURLOPT_WRITEDATA, this);
}

void AnswerReader::restart() {
    m_body.clear();
    m_cut = false;
    m_tooLarge = false;
    m_streamed = false;
}

void AnswerReader::rethrowFailure() const {
    if (m_failure)
        std::rethrow_exception(m_failure);
}

// Curl's unnamed size argument is always 1, so count alone is the number of bytes.
size_t AnswerReader::receive(char *data, size_t, size_t count, void *self) {
    // Anything but the full count makes curl stop the transfer with a write error.
    return static_cast<AnswerReader *>(self)->take(QByteArrayView(data, qsizetype(count))) ? count
                                                                                           : 0;
}

bool AnswerReader::take(QByteArrayView bytes) {
    long status = 0;
    curl_easy_getinfo(m_easy, CURLINFO_RESPONSE_CODE, &status);
    if (isFollowedRedirect(m_easy, status))
        return true;
    if (status != 200) {
        m_cut = !keep(bytes, m_limits.otherLimit);
        return !m_cut;
    }
    switch (m_okBody) {
    case OkBody::Drop:
        return true;
    case OkBody::Keep:
        m_tooLarge = !keep(bytes, m_limits.okLimit);
        return !m_tooLarge;
    case OkBody::Save:
        return save(bytes);
    case OkBody::KeepOrLines:
        // Once set, m_streamed spares later pieces the header lookup.
        if (m_streamed || isLineStream(m_easy)) {
            m_streamed = true;
            return handLines(bytes);
        }
        m_tooLarge = !keep(bytes, m_limits.okLimit);
        return !m_tooLarge;
    }
    return false;
}

bool AnswerReader::save(QByteArrayView bytes) {
    try {
        m_okFile->write(bytes);
        return true;
    } catch (...) {
        // An exception must not cross curl's C frames; it is raised once the transfer has ended.
        m_failure = std::current_exception();
        return false;
    }
}

bool AnswerReader::handLines(QByteArrayView bytes) {
    try {
        m_okLines->take(bytes);
        return true;
    } catch (...) {
        m_failure = std::current_exception();
        return false;
    }
}

bool AnswerReader::keep(QByteArrayView bytes, qint64 limit) {
    // With a limit of 10 and 8 bytes held, room is 2: of 5 new bytes 2 are kept and the result is
    // false. A body that exactly fills the limit still passes.
    const qint64 room = limit - m_body.size();
    m_body.append(bytes.first(qsizetype(std::min<qint64>(room, bytes.size()))));
    return bytes.size() <= room;
}
