/*
 * Hands a job's answer from a worker thread to a libmicrohttpd connection. sendLine and finish add
 * output and wake the connection; takeReply and read drain it on the network side, and read
 * suspends the connection when nothing is pending. One mutex covers both the output and the
 * suspended flag, so output cannot slip in unnoticed between read's check and its suspension.
 */
#include "answer_channel.h"

#include <algorithm>
#include <cstring>
#include <microhttpd.h>
#include <poll.h>
#include <unistd.h>

AnswerChannel::AnswerChannel(MHD_Connection *connection)
    : m_connection(connection) {
    const MHD_ConnectionInfo *info =
        MHD_get_connection_info(connection, MHD_CONNECTION_INFO_CONNECTION_FD);
    if (info)
        m_socket = ::dup(info->connect_fd);
}

AnswerChannel::~AnswerChannel() {
    if (m_socket >= 0)
        ::close(m_socket);
}

bool AnswerChannel::clientHungUp() const {
    if (m_socket < 0)
        return false;
    // The zero timeout makes this a glance, not a wait. A client that has closed only its sending
    // side counts as gone too.
    pollfd watched{m_socket, POLLRDHUP, 0};
    return ::poll(&watched, 1, 0) > 0 && (watched.revents & (POLLRDHUP | POLLHUP | POLLERR));
}

bool AnswerChannel::cancelled() {
    if (m_cancelled)
        return true;
    bool closed = false;
    {
        // The lock is dropped before polling, so the system call does not hold up the network
        // thread.
        std::lock_guard lock(m_mutex);
        closed = m_closed;
    }
    if (closed || clientHungUp())
        m_cancelled = true;
    return m_cancelled;
}

void AnswerChannel::sendLine(std::string line) {
    std::lock_guard lock(m_mutex);
    m_streamStarted = true;
    // Appended as it is, so the line must bring its own newline, unlike the body in finish.
    m_pending += line;
    resumeLocked();
}

void AnswerChannel::finish(Reply reply) {
    std::lock_guard lock(m_mutex);
    if (m_streamStarted) {
        m_pending += reply.body;
        m_pending += '\n';
    } else {
        m_reply = std::move(reply);
    }
    m_finished = true;
    resumeLocked();
}

// The caller holds m_mutex. Clearing the flag allows one resume per suspension, and a closed
// connection is not touched.
void AnswerChannel::resumeLocked() {
    if (m_suspended && !m_closed) {
        m_suspended = false;
        MHD_resume_connection(m_connection);
    }
}

void AnswerChannel::suspend() {
    std::lock_guard lock(m_mutex);
    m_suspended = true;
    MHD_suspend_connection(m_connection);
}

bool AnswerChannel::streamStarted() {
    std::lock_guard lock(m_mutex);
    return m_streamStarted;
}

std::optional<Reply> AnswerChannel::takeReply() {
    std::lock_guard lock(m_mutex);
    return std::exchange(m_reply, std::nullopt);
}

ssize_t AnswerChannel::read(char *buffer, std::size_t capacity) {
    std::lock_guard lock(m_mutex);
    if (m_pendingSent < m_pending.size()) {
        // Ten pending bytes with a capacity of 4 leave in reads of 4, 4 and 2; then the buffer is
        // emptied.
        const std::size_t size = std::min(capacity, m_pending.size() - m_pendingSent);
        std::memcpy(buffer, m_pending.data() + m_pendingSent, size);
        m_pendingSent += size;
        m_streamedBytes += size;
        if (m_pendingSent == m_pending.size()) {
            m_pending.clear();
            m_pendingSent = 0;
        }
        return static_cast<ssize_t>(size);
    }
    // Checked after the pending bytes, so the last line goes out before the stream ends.
    if (m_finished)
        return MHD_CONTENT_READER_END_OF_STREAM;
    m_suspended = true;
    MHD_suspend_connection(m_connection);
    return 0;
}

void AnswerChannel::connectionClosed() {
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_cancelled = true;
}

std::size_t AnswerChannel::streamedBytes() {
    std::lock_guard lock(m_mutex);
    return m_streamedBytes;
}

bool AnswerChannel::finished() {
    std::lock_guard lock(m_mutex);
    return m_finished;
}
