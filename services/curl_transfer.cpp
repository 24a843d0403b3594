/*
 * Runs requests one after another on a reusable curl easy handle while a coroutine waits for each.
 * Awaiting a transfer leads to start, which hands the handle to the shared multi handle and keeps
 * the coroutine; finish stores the result and queues the resume.
 */
#include "services/curl_transfer.h"

#include "services/curl_multi.h"

#include <QUrl>
#include <cstring>

using namespace Qt::StringLiterals;

CurlTransfer::CurlTransfer()
    : m_easy(curl_easy_init()) {
    curl_easy_setopt(m_easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(m_easy, CURLOPT_ERRORBUFFER, m_errorBuffer);
    curl_easy_setopt(m_easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(m_easy, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(m_easy, CURLOPT_FORBID_REUSE, 1L);
    curl_easy_setopt(m_easy, CURLOPT_PROTOCOLS_STR, "http,https");
}

CurlTransfer::~CurlTransfer() {
    // Curl wants an easy handle out of its multi handle before cleanup, so the stop comes first.
    if (m_runningOn)
        m_runningOn->stop(*this);
    curl_easy_cleanup(m_easy);
}

// Returning false makes await_suspend resume the coroutine at once, so m_result must be set before
// either early return.
bool CurlTransfer::start(std::coroutine_handle<> waiting) {
    // The handle is used again, so text from an earlier request would otherwise show up in
    // errorText.
    m_errorBuffer[0] = '\0';
    if (m_cancelled) {
        m_result = CURLE_ABORTED_BY_CALLBACK;
        return false;
    }
    CurlMulti &multi = CurlMulti::instance();
    if (!multi.start(*this)) {
        m_result = CURLE_FAILED_INIT;
        return false;
    }
    m_runningOn = &multi;
    m_waiting = waiting;
    return true;
}

void CurlTransfer::cancel() {
    m_cancelled = true;
    if (m_runningOn)
        m_runningOn->cancel(*this);
}

// The coroutine is taken out of m_waiting before it resumes, as it may start another request,
// which stores a new one there.
void CurlTransfer::finish(CURLcode result) {
    m_runningOn = nullptr;
    m_result = result;
    // Resumed from the event loop rather than from within the multi handle's bookkeeping, so
    // that what the coroutine does next (start another transfer, end) cannot disturb it.
    QMetaObject::invokeMethod(
        &m_resumeContext, [this] { std::exchange(m_waiting, {}).resume(); }, Qt::QueuedConnection);
}

QString CurlTransfer::errorText() const {
    if (m_result == CURLE_COULDNT_CONNECT) {
        // Curl's own text names neither the cause nor the port in words a person would use.
        long osError = 0;
        curl_easy_getinfo(m_easy, CURLINFO_OS_ERRNO, &osError);
        char *url = nullptr;
        curl_easy_getinfo(m_easy, CURLINFO_EFFECTIVE_URL, &url);
        const QUrl target = QUrl::fromEncoded(QByteArray(url ? url : ""));
        // Without a system error number the general texts below serve instead. An https URL
        // without a port is reported with port 443.
        if (osError != 0) {
            return u"Cannot connect to %1 port %2: %3"_s.arg(
                target.host(),
                QString::number(target.port(target.scheme() == "https"_L1 ? 443 : 80)),
                QString::fromLocal8Bit(std::strerror(int(osError))));
        }
    }
    if (m_errorBuffer[0] != '\0')
        return QString::fromUtf8(m_errorBuffer);
    return QString::fromUtf8(curl_easy_strerror(m_result));
}
