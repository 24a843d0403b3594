#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <curl/curl.h>

class CurlTransfer;

// Drives every transfer of the process on the UI thread's event loop through libcurl's multi
// interface: curl names the sockets and the timeout it waits for, socket notifiers and one timer
// wait for them, and nothing blocks or runs on another thread. It lives as long as the
// application object.
class CurlMulti : public QObject {
    Q_OBJECT
public:
    static CurlMulti &instance();
    ~CurlMulti() override;

    // Starts a configured transfer; it is told through CurlTransfer::finish when it has ended.
    // False when curl refuses to take it.
    bool start(CurlTransfer &transfer);
    // Ends a transfer before it has finished; nothing is told.
    void stop(CurlTransfer &transfer);
    // Ends a transfer before it has finished and tells it so. Called from within curl's
    // callbacks, it waits until curl has returned, as curl requires.
    void cancel(CurlTransfer &transfer);
    // Whether a transfer is still running; false when none was ever started.
    static bool busy();

private:
    CurlMulti();

    static int watchSocket(CURL *easy, curl_socket_t socket, int what, void *self, void *watch);
    static int scheduleTimeout(CURLM *multi, long milliseconds, void *self);

    void act(curl_socket_t socket, int events);
    void finishDone();

    void endCancelled();

    CURLM *m_multi;
    int m_running = 0;
    bool m_acting = false;
    QList<CurlTransfer *> m_cancelledWhileActing;
    QTimer m_timeout;
    static inline QPointer<CurlMulti> s_instance;
};
