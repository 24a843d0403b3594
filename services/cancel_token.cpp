/*
 * Keeps a one-way cancelled flag and one slot for a stop function.
 */
#include "services/cancel_token.h"

#include <utility>

void CancelToken::cancel() {
    if (m_cancelled)
        return;
    m_cancelled = true;
    // Emptied before the call, so the running function survives if stopping destroys its Hook,
    // which clears m_stop.
    if (m_stop)
        std::exchange(m_stop, {})();
}

CancelToken::Hook::Hook(CancelToken *token, std::function<void()> stop)
    : m_token(token) {
    if (!m_token)
        return;
    if (m_token->m_cancelled)
        stop();
    else
        m_token->m_stop = std::move(stop);
}

CancelToken::Hook::~Hook() {
    if (m_token)
        m_token->m_stop = {};
}
