/*
 * Drives curl transfers from the Qt event loop instead of a blocking loop. Curl says through
 * watchSocket() and scheduleTimeout() which sockets and which delay it waits for; notifiers and a
 * timer turn these into calls of act(). After each step act() first reports finished transfers,
 * then the cancels that arrived during the step. A transfer is taken out of curl before its
 * finish() is called, because finish() resumes a coroutine that may start, stop or destroy
 * transfers.
 */
#include "services/curl_multi.h"

#include "services/curl_transfer.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <mutex>

namespace {

// The notifiers of one socket that curl waits on, enabled for the directions it asks for.
class SocketWatch : public QObject {
public:
    SocketWatch(curl_socket_t socket, QObject *parent)
        : QObject(parent)
        , readable(qintptr(socket), QSocketNotifier::Read, this)
        , writable(qintptr(socket), QSocketNotifier::Write, this) {}

    // Both comparisons fail for CURL_POLL_NONE, which silences the two notifiers.
    void want(int what) {
        readable.setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
        writable.setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    }

    QSocketNotifier readable;
    QSocketNotifier writable;
};

} // namespace

CurlMulti &CurlMulti::instance() {
    if (!s_instance) {
        // Global initialisation must happen once per process, even if another instance is created
        // later.
        static std::once_flag initialised;
        std::call_once(initialised, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        s_instance = new CurlMulti;
    }
    return *s_instance;
}

CurlMulti::CurlMulti()
    : QObject(QCoreApplication::instance())
    , m_multi(curl_multi_init()) {
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMulti::watchSocket);
    curl_multi_setopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMulti::scheduleTimeout);
    curl_multi_setopt(m_multi, CURLMOPT_TIMERDATA, this);
    m_timeout.setSingleShot(true);
    // A coarse timer may fire up to 5% early, which would only make curl ask again later.
    m_timeout.setTimerType(Qt::PreciseTimer);
    // CURL_SOCKET_TIMEOUT stands in for a socket and tells curl to handle whatever is due by time.
    connect(&m_timeout, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
}

CurlMulti::~CurlMulti() {
    // Transfers still registered belong to coroutines that can no longer run.
    curl_multi_cleanup(m_multi);
}

bool CurlMulti::start(CurlTransfer &transfer) {
    // Adding only registers the handle. Curl then asks for a timeout, and its expiry makes the
    // act() that begins the transfer.
    if (curl_multi_add_handle(m_multi, transfer.handle()) != CURLM_OK)
        return false;
    ++m_running;
    return true;
}

void CurlMulti::stop(CurlTransfer &transfer) {
    // Dropped from the list first, so endCancelled() cannot reach a transfer its owner may destroy
    // after this.
    m_cancelledWhileActing.removeAll(&transfer);
    curl_multi_remove_handle(m_multi, transfer.handle());
    --m_running;
}

void CurlMulti::cancel(CurlTransfer &transfer) {
    // Curl refuses to remove a handle from within its own callbacks, so a cancel made there waits
    // until act() has left curl.
    if (m_acting) {
        m_cancelledWhileActing.append(&transfer);
        return;
    }
    stop(transfer);
    transfer.finish(CURLE_ABORTED_BY_CALLBACK);
}

bool CurlMulti::busy() {
    return s_instance && s_instance->m_running > 0;
}

int CurlMulti::watchSocket(CURL *, curl_socket_t socket, int what, void *self, void *watch) {
    auto *multi = static_cast<CurlMulti *>(self);
    auto *socketWatch = static_cast<SocketWatch *>(watch);
    if (what == CURL_POLL_REMOVE) {
        if (socketWatch) {
            // Curl may be here from within this watch's own notification.
            socketWatch->want(CURL_POLL_NONE);
            // Deleted from the event loop, since the notifier may still be emitting its signal.
            socketWatch->deleteLater();
        }
        return 0;
    }
    if (!socketWatch) {
        socketWatch = new SocketWatch(socket, multi);
        connect(&socketWatch->readable, &QSocketNotifier::activated, multi,
                [multi, socket] { multi->act(socket, CURL_CSELECT_IN); });
        connect(&socketWatch->writable, &QSocketNotifier::activated, multi,
                [multi, socket] { multi->act(socket, CURL_CSELECT_OUT); });
        // Ties the watch to the socket, so curl passes it back as `watch` in later calls; until
        // then that pointer is null.
        curl_multi_assign(multi->m_multi, socket, socketWatch);
    }
    socketWatch->want(what);
    return 0;
}

int CurlMulti::scheduleTimeout(CURLM *, long milliseconds, void *self) {
    auto *multi = static_cast<CurlMulti *>(self);
    // Curl sends -1 to drop the timer. A delay of 0 still goes through the event loop, as calling
    // act() here would re-enter curl.
    if (milliseconds < 0)
        multi->m_timeout.stop();
    else
        multi->m_timeout.start(std::chrono::milliseconds(milliseconds));
    return 0;
}

void CurlMulti::act(curl_socket_t socket, int events) {
    // Curl insists on this output, but the count in use is m_running.
    int running = 0;
    m_acting = true;
    curl_multi_socket_action(m_multi, socket, events, &running);
    m_acting = false;
    // Finished transfers go first: one that completed in the same step as its cancel reports its
    // real result and leaves the cancel list.
    finishDone();
    endCancelled();
}

void CurlMulti::endCancelled() {
    // One at a time: telling a transfer resumes its coroutine, which may end others. A transfer
    // leaves the list whenever it leaves curl, so every one still listed is alive.
    while (!m_cancelledWhileActing.isEmpty())
        cancel(*m_cancelledWhileActing.takeFirst());
}

void CurlMulti::finishDone() {
    int queued = 0;
    while (CURLMsg *message = curl_multi_info_read(m_multi, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *easy = message->easy_handle;
        // Copied out now, because the message is no longer valid once its handle is removed.
        const CURLcode result = message->data.result;
        CurlTransfer *transfer = nullptr;
        // The private pointer of each handle must be its CurlTransfer; it is the only way back
        // from curl's handle.
        curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
        m_cancelledWhileActing.removeAll(transfer);
        curl_multi_remove_handle(m_multi, easy);
        --m_running;
        // Comes last, with the count already lowered, so busy() is right for the resumed coroutine
        // and the transfer is not touched afterwards.
        transfer->finish(result);
    }
}
