#include "http_server.h"

#include "answer_channel.h"
#include "json_messages.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <malloc.h>
#include <microhttpd.h>
#include <stdexcept>
#include <unistd.h>

using Clock = std::chrono::steady_clock;

struct HttpServer::Exchange {
    std::string method;
    std::string path;
    Clock::time_point started = Clock::now();
    std::unique_ptr<Request> request;
    // Set while a job works on the answer.
    std::shared_ptr<AnswerChannel> channel;
    unsigned status = 0;
    std::size_t bytesSent = 0;
};

namespace {

std::optional<unsigned long long> contentLength(MHD_Connection *connection) {
    const char *value =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_CONTENT_LENGTH);
    if (!value)
        return std::nullopt;
    try {
        return std::stoull(value);
    } catch (...) {
        return std::nullopt;
    }
}

bool acceptsStream(MHD_Connection *connection) {
    const char *value =
        MHD_lookup_connection_value(connection, MHD_HEADER_KIND, MHD_HTTP_HEADER_ACCEPT);
    if (!value)
        return false;
    std::string accepted = value;
    std::ranges::transform(accepted, accepted.begin(),
                           [](unsigned char c) { return std::tolower(c); });
    return accepted.find("application/x-ndjson") != std::string::npos;
}

Reply runGuarded(const Job &job, JobContext &context) {
    try {
        return job(context);
    } catch (const std::exception &error) {
        return JsonMessages::error(500, std::string("The service failed: ") + error.what() + ".");
    } catch (...) {
        return JsonMessages::error(500, "The service failed.");
    }
}

// A job's context: its answer goes through its channel, its shares to the workers of its kind.
class PooledJobContext final : public JobContext {
public:
    PooledJobContext(AnswerChannel &channel, WorkerPool &workers)
        : m_channel(channel)
        , m_workers(workers) {}

    bool cancelled() override { return m_channel.cancelled(); }
    bool stopping() const override { return m_channel.stopping(); }
    void sendLine(std::string line) override { m_channel.sendLine(std::move(line)); }
    bool shareWithIdleWorker(std::function<void()> share,
                             std::function<bool()> abandoned) override {
        return m_workers.trySubmitToIdle(std::move(share), std::move(abandoned));
    }

private:
    AnswerChannel &m_channel;
    WorkerPool &m_workers;
};

} // namespace

// libmicrohttpd's callbacks; no exception leaves them.
struct HttpCallbacks {
    static MHD_Result access(void *self, MHD_Connection *connection, const char *url,
                             const char *method, const char *, const char *uploadData,
                             std::size_t *uploadSize, void **context) noexcept {
        auto &server = *static_cast<HttpServer *>(self);
        try {
            if (!*context) {
                auto exchange = std::make_unique<HttpServer::Exchange>();
                exchange->method = method;
                exchange->path = url;
                if (server.m_stopping)
                    exchange->request = std::make_unique<FixedReply>(JsonMessages::stopping());
                else
                    exchange->request =
                        server.m_router(RequestHead{method, url, contentLength(connection),
                                                    connection, acceptsStream(connection)});
                {
                    std::lock_guard lock(server.m_exchangesMutex);
                    ++server.m_openExchanges;
                }
                *context = exchange.release();
                return MHD_YES;
            }
            auto &exchange = *static_cast<HttpServer::Exchange *>(*context);
            return server.serve(connection, exchange, {uploadData, *uploadSize}, uploadSize)
                       ? MHD_YES
                       : MHD_NO;
        } catch (...) {
            return MHD_NO; // closes the connection
        }
    }

    // When the last connection has closed, freed memory goes back to the system: the C library
    // would otherwise keep the peak of a burst of requests in each thread's arena.
    static void connectionChanged(void *self, MHD_Connection *, void **,
                                  MHD_ConnectionNotificationCode code) noexcept {
        auto &server = *static_cast<HttpServer *>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            ++server.m_openConnections;
        else if (--server.m_openConnections == 0)
            malloc_trim(0);
    }

    static void completed(void *self, MHD_Connection *, void **context,
                          MHD_RequestTerminationCode) noexcept {
        std::unique_ptr<HttpServer::Exchange> exchange{
            static_cast<HttpServer::Exchange *>(*context)};
        *context = nullptr;
        if (!exchange)
            return;
        if (exchange->channel) {
            exchange->channel->connectionClosed();
            exchange->bytesSent += exchange->channel->streamedBytes();
        }
        // Only now is the answer sent (or the client gone), so the server may stop.
        static_cast<HttpServer *>(self)->exchangeEnded(exchange->channel);
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exchange->started);
        // One line per request: method, path, status (0 when no answer was sent), body bytes.
        std::fprintf(stderr, "%s %s %u %zu %lldms\n", exchange->method.c_str(),
                     exchange->path.c_str(), exchange->status, exchange->bytesSent,
                     static_cast<long long>(elapsed.count()));
    }

    static ssize_t readStream(void *channel, std::uint64_t, char *buffer,
                              std::size_t capacity) noexcept {
        return (*static_cast<std::shared_ptr<AnswerChannel> *>(channel))->read(buffer, capacity);
    }

    static void releaseBody(void *body) noexcept { delete static_cast<std::string *>(body); }

    // libmicrohttpd's own diagnostics go to the service's log.
    static void log(void *, const char *format, va_list arguments) noexcept {
        std::fputs("orvalin-speechd: libmicrohttpd: ", stderr);
        std::vfprintf(stderr, format, arguments);
    }

    static void releaseStream(void *channel) noexcept {
        // The response holds a share of the channel; it may outlive the exchange.
        delete static_cast<std::shared_ptr<AnswerChannel> *>(channel);
    }
};

void HttpServer::DaemonStop::operator()(MHD_Daemon *daemon) const {
    MHD_stop_daemon(daemon);
}

HttpServer::HttpServer(const Settings &settings, Router router, WorkerPool &recognitionWorkers,
                       WorkerPool &synthesisWorkers)
    : m_router(std::move(router))
    , m_recognitionWorkers(recognitionWorkers)
    , m_synthesisWorkers(synthesisWorkers) {
    // poll(), not epoll: under a burst of connections, epoll's thread pool left some accepted
    // connections unread until they timed out, and closed others unanswered at the limit.
    unsigned flags = MHD_USE_POLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME | MHD_USE_ERROR_LOG;
    if (settings.inheritedSocket < 0 && settings.address.ss_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    MHD_OptionItem options[] = {
        // First, so that libmicrohttpd's diagnostics about the options after it reach it too.
        {MHD_OPTION_EXTERNAL_LOGGER, reinterpret_cast<intptr_t>(&HttpCallbacks::log), nullptr},
        {MHD_OPTION_THREAD_POOL_SIZE, settings.networkThreads, nullptr},
        {MHD_OPTION_CONNECTION_LIMIT, settings.maxConnections, nullptr},
        {MHD_OPTION_CONNECTION_TIMEOUT, static_cast<intptr_t>(settings.idleTimeout.count()),
         nullptr},
        {MHD_OPTION_NOTIFY_COMPLETED, reinterpret_cast<intptr_t>(&HttpCallbacks::completed), this},
        {MHD_OPTION_NOTIFY_CONNECTION,
         reinterpret_cast<intptr_t>(&HttpCallbacks::connectionChanged), this},
        {MHD_OPTION_END, 0, nullptr},
    };
    if (settings.inheritedSocket >= 0) {
        m_daemon.reset(MHD_start_daemon(flags, 0, nullptr, nullptr, &HttpCallbacks::access, this,
                                        MHD_OPTION_ARRAY, options, MHD_OPTION_LISTEN_SOCKET,
                                        static_cast<MHD_socket>(settings.inheritedSocket),
                                        MHD_OPTION_END));
    } else {
        m_daemon.reset(MHD_start_daemon(flags, 0, nullptr, nullptr, &HttpCallbacks::access, this,
                                        MHD_OPTION_ARRAY, options, MHD_OPTION_SOCK_ADDR,
                                        reinterpret_cast<const sockaddr *>(&settings.address),
                                        MHD_OPTION_END));
    }
    if (!m_daemon)
        throw std::runtime_error("cannot start the HTTP server (is the address in use?)");
}

HttpServer::~HttpServer() {
    if (!m_stopped)
        stop(std::chrono::hours(24), std::chrono::hours(24));
    const MHD_socket listening = MHD_quiesce_daemon(m_daemon.get());
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
}

void HttpServer::stop(std::chrono::milliseconds patience, std::chrono::milliseconds limit) {
    m_stopping = true;
    const auto started = Clock::now();
    std::unique_lock lock(m_exchangesMutex);
    const auto allAnswered = [this] {
        return m_openExchanges == 0;
    };
    if (!m_exchangeEnded.wait_until(lock, started + patience, allAnswered)) {
        for (const auto &channel : m_jobs)
            channel->cancelForStop();
        m_exchangeEnded.wait_until(lock, started + limit, allAnswered);
    }
    // A connection still suspended would be left behind by the daemon's stop: every job must
    // have handed over its answer first (cancelled ones do within a block of samples).
    while (!std::ranges::all_of(m_jobs, [](const auto &channel) { return channel->finished(); }))
        m_exchangeEnded.wait_for(lock, std::chrono::milliseconds(50));
    m_stopped = true;
}
std::uint16_t HttpServer::port() const {
    const MHD_DaemonInfo *info = MHD_get_daemon_info(m_daemon.get(), MHD_DAEMON_INFO_BIND_PORT);
    return info ? info->port : 0;
}

bool HttpServer::serve(MHD_Connection *connection, Exchange &exchange, std::string_view body,
                       std::size_t *bodySize) {
    if (*bodySize > 0) {
        exchange.request->receive(body);
        *bodySize = 0;
        return true;
    }
    // Called again once a job's channel has resumed the connection: a stream to start or the
    // whole answer to send.
    if (exchange.channel) {
        if (exchange.channel->streamStarted())
            return sendStream(connection, exchange);
        std::optional<Reply> reply = exchange.channel->takeReply();
        return reply && send(connection, exchange, std::move(*reply));
    }
    Outcome outcome = exchange.request->finish();
    if (outcome.reply)
        return send(connection, exchange, std::move(*outcome.reply));
    return startJob(connection, exchange, std::move(outcome.job), outcome.work);
}

bool HttpServer::startJob(MHD_Connection *connection, Exchange &exchange, Job job, Work work) {
    auto channel = std::make_shared<AnswerChannel>(connection);
    exchange.channel = channel;
    // Suspended before the job can finish, so that its resume always finds it suspended.
    channel->suspend();
    if (m_stopping) {
        channel->finish(JsonMessages::stopping());
        return true;
    }
    {
        std::lock_guard lock(m_exchangesMutex);
        m_jobs.push_back(channel);
    }
    WorkerPool &workers = work == Work::synthesis ? m_synthesisWorkers : m_recognitionWorkers;
    const bool queued = workers.trySubmit(
        [channel, &workers, job = std::move(job)]() mutable {
            PooledJobContext context(*channel, workers);
            // A job whose answer is no longer wanted by the time a worker is free is not started.
            Reply reply = !channel->cancelled() ? runGuarded(job, context)
                          : channel->stopping()
                              ? JsonMessages::stopping()
                              : JsonMessages::error(503, "The work was cancelled.");
            // What the job holds (an uploaded file) is released before the client hears the answer.
            job = nullptr;
            channel->finish(std::move(reply));
        },
        [channel] { return channel->cancelled(); });
    if (!queued)
        channel->finish(JsonMessages::error(503, "The service is busy; try again shortly."));
    return true;
}

bool HttpServer::sendStream(MHD_Connection *connection, Exchange &exchange) {
    auto *share = new std::shared_ptr<AnswerChannel>(exchange.channel);
    // Of unknown length, so sent chunked.
    MHD_Response *response =
        MHD_create_response_from_callback(MHD_SIZE_UNKNOWN, 16 * 1024, &HttpCallbacks::readStream,
                                          share, &HttpCallbacks::releaseStream);
    if (!response) {
        delete share;
        return false;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE,
                            JsonMessages::streamContentType);
    const MHD_Result queued = MHD_queue_response(connection, 200, response);
    MHD_destroy_response(response);
    exchange.status = 200;
    return queued == MHD_YES;
}

bool HttpServer::send(MHD_Connection *connection, Exchange &exchange, Reply reply) {
    // The body moves into the response, which frees it once sent: a WAV is never copied.
    auto *body = new std::string(std::move(reply.body));
    MHD_Response *response = MHD_create_response_from_buffer_with_free_callback_cls(
        body->size(), body->data(), &HttpCallbacks::releaseBody, body);
    if (!response) {
        delete body;
        return false;
    }
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    for (const auto &[name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    exchange.status = reply.status;
    exchange.bytesSent = body->size();
    const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
    MHD_destroy_response(response);
    return queued == MHD_YES;
}

void HttpServer::exchangeEnded(const std::shared_ptr<AnswerChannel> &channel) {
    // Notified under the lock: stop() may return as soon as it sees none left.
    std::lock_guard lock(m_exchangesMutex);
    --m_openExchanges;
    if (channel)
        std::erase(m_jobs, channel);
    m_exchangeEnded.notify_all();
}
