#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <coroutine>
#include <curl/curl.h>

// One libcurl easy handle for one operation, used again for each request of a redirect chain.
// Every request opens a fresh connection and closes it when it ends, so a connection that fails
// is never quietly replaced by a new one that sends the request a second time.
class CurlMulti;

class CurlTransfer {
public:
    CurlTransfer();
    ~CurlTransfer();
    CurlTransfer(const CurlTransfer &) = delete;
    CurlTransfer &operator=(const CurlTransfer &) = delete;

    CURL *handle() const { return m_easy; }

    // co_await transfer.perform(): runs the request as configured on the handle and gives curl's
    // result once it has ended. The awaiting coroutine resumes from the event loop.
    auto perform() {
        struct Awaiter {
            CurlTransfer &transfer;
            bool await_ready() const noexcept { return false; }
            bool await_suspend(std::coroutine_handle<> waiting) { return transfer.start(waiting); }
            CURLcode await_resume() const noexcept { return transfer.m_result; }
        };
        return Awaiter{*this};
    }

    // What went wrong, in curl's words as far as it has them.
    QString errorText() const;

    // Ends the transfer at once, closing its connection, and resumes the waiting coroutine; a
    // transfer not yet started will not start. Safe from within curl's own callbacks.
    void cancel();
    bool cancelled() const { return m_cancelled; }

private:
    friend class CurlMulti;
    bool start(std::coroutine_handle<> waiting);
    // Called by CurlMulti once the transfer has ended and left the multi handle.
    void finish(CURLcode result);

    CURL *m_easy;
    CURLcode m_result = CURLE_OK;
    bool m_cancelled = false;
    QPointer<CurlMulti> m_runningOn; // set while the multi handle holds the transfer
    std::coroutine_handle<> m_waiting;
    char m_errorBuffer[CURL_ERROR_SIZE] = {};
    QObject m_resumeContext; // drops a pending resume when the transfer goes away
};
