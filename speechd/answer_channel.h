#pragma once

#include "request.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>

struct MHD_Connection;

// The way from a job on a worker thread to its connection on a network thread: the plain answer,
// or the lines of a streamed one as they come. The connection is suspended whenever it has
// nothing to send and resumed as soon as it has. Shared by both sides, so either may end first.
class AnswerChannel {
public:
    explicit AnswerChannel(MHD_Connection *connection);
    ~AnswerChannel();
    AnswerChannel(const AnswerChannel &) = delete;
    AnswerChannel &operator=(const AnswerChannel &) = delete;

    // The worker's side.
    bool cancelled();
    bool stopping() const { return m_stopping; }
    void sendLine(std::string line);
    // The job's answer: sent whole, or as the last line of a started stream.
    void finish(Reply reply);
    // Makes cancelled() true: the service is stopping and cannot wait for the answer.
    void cancelForStop() {
        m_stopping = true;
        m_cancelled = true;
    }

    // The network thread's side, with the connection in libmicrohttpd's hands.
    // Called from the request's callbacks only, as libmicrohttpd requires.
    void suspend();
    bool streamStarted();
    std::optional<Reply> takeReply();
    // The streamed answer's next bytes, for a content reader callback: 0 after suspending the
    // connection when nothing is ready yet.
    ssize_t read(char *buffer, std::size_t capacity);
    // The connection has ended: nothing may touch it any more.
    void connectionClosed();
    // Whether the job has handed over its answer.
    bool finished();
    std::size_t streamedBytes();

private:
    bool clientHungUp() const;
    void resumeLocked();

    MHD_Connection *m_connection;
    // A duplicate of the connection's socket, polled for the client's hang-up without racing
    // the network thread that may close the original.
    int m_socket = -1;
    std::atomic<bool> m_cancelled = false;
    std::atomic<bool> m_stopping = false;
    std::mutex m_mutex;
    bool m_suspended = false;
    bool m_closed = false;
    bool m_streamStarted = false;
    bool m_finished = false;
    std::string m_pending;
    std::size_t m_pendingSent = 0;
    std::size_t m_streamedBytes = 0;
    std::optional<Reply> m_reply;
};
