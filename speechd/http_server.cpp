#include "http_server.h"

#include "json_messages.h"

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
    bool waitingForJob = false;
    // Written by the worker before it resumes the connection, read after.
    std::mutex replyMutex;
    std::optional<Reply> jobReply;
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

Reply runGuarded(const Job &job) {
    try {
        return job();
    } catch (const std::exception &error) {
        return JsonMessages::error(500, std::string("The service failed: ") + error.what() + ".");
    } catch (...) {
        return JsonMessages::error(500, "The service failed.");
    }
}

} // namespace

// libmicrohttpd's callbacks; no exception leaves them.
struct HttpCallbacks {
    static MHD_Result access(void *self, MHD_Connection *connection, const char *url,
                             const char *method, const char *, const char *uploadData,
                             std::size_t *uploadSize, void **context) {
        auto &server = *static_cast<HttpServer *>(self);
        try {
            if (!*context) {
                auto exchange = std::make_unique<HttpServer::Exchange>();
                exchange->method = method;
                exchange->path = url;
                exchange->request = server.m_router(
                    RequestHead{method, url, contentLength(connection), connection});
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
                                  MHD_ConnectionNotificationCode code) {
        auto &server = *static_cast<HttpServer *>(self);
        if (code == MHD_CONNECTION_NOTIFY_STARTED)
            ++server.m_openConnections;
        else if (--server.m_openConnections == 0)
            malloc_trim(0);
    }

    static void completed(void *, MHD_Connection *, void **context, MHD_RequestTerminationCode) {
        std::unique_ptr<HttpServer::Exchange> exchange{
            static_cast<HttpServer::Exchange *>(*context)};
        *context = nullptr;
        if (!exchange)
            return;
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - exchange->started);
        // One line per request: method, path, status (0 when no answer was sent), body bytes.
        std::fprintf(stderr, "%s %s %u %zu %lldms\n", exchange->method.c_str(),
                     exchange->path.c_str(), exchange->status, exchange->bytesSent,
                     static_cast<long long>(elapsed.count()));
    }
};

void HttpServer::DaemonStop::operator()(MHD_Daemon *daemon) const {
    MHD_stop_daemon(daemon);
}

HttpServer::HttpServer(const Settings &settings, Router router, WorkerPool &workers)
    : m_router(std::move(router))
    , m_workers(workers) {
    // poll(), not epoll: under a burst of connections, epoll's thread pool left some accepted
    // connections unread until they timed out, and closed others unanswered at the limit.
    unsigned flags = MHD_USE_POLL_INTERNAL_THREAD | MHD_ALLOW_SUSPEND_RESUME;
    if (settings.inheritedSocket < 0 && settings.address.ss_family == AF_INET6)
        flags |= MHD_USE_IPv6;
    MHD_OptionItem options[] = {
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
    const MHD_socket listening = MHD_quiesce_daemon(m_daemon.get());
    if (listening != MHD_INVALID_SOCKET)
        ::close(listening);
    std::unique_lock lock(m_jobsMutex);
    m_jobsEnded.wait(lock, [this] { return m_runningJobs == 0; });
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
    if (exchange.waitingForJob) {
        std::lock_guard lock(exchange.replyMutex);
        return send(connection, exchange, *exchange.jobReply);
    }
    Outcome outcome = exchange.request->finish();
    if (outcome.reply)
        return send(connection, exchange, *outcome.reply);
    return startJob(connection, exchange, std::move(outcome.job));
}

bool HttpServer::startJob(MHD_Connection *connection, Exchange &exchange, Job job) {
    exchange.waitingForJob = true;
    // Suspended before the job can finish, so that its resume always finds it suspended.
    MHD_suspend_connection(connection);
    {
        std::lock_guard lock(m_jobsMutex);
        ++m_runningJobs;
    }
    auto deliver = [this, connection, &exchange](Reply reply) {
        {
            std::lock_guard lock(exchange.replyMutex);
            exchange.jobReply = std::move(reply);
        }
        MHD_resume_connection(connection);
        jobEnded();
    };
    const bool queued = m_workers.trySubmit([deliver, job = std::move(job)]() mutable {
        Reply reply = runGuarded(job);
        // What the job holds (an uploaded file) is released before the client hears the answer.
        job = nullptr;
        deliver(std::move(reply));
    });
    if (!queued)
        deliver(JsonMessages::error(503, "The service is busy; try again shortly."));
    return true;
}

bool HttpServer::send(MHD_Connection *connection, Exchange &exchange, const Reply &reply) {
    MHD_Response *response = MHD_create_response_from_buffer(
        reply.body.size(), const_cast<char *>(reply.body.data()), MHD_RESPMEM_MUST_COPY);
    if (!response)
        return false;
    MHD_add_response_header(response, MHD_HTTP_HEADER_CONTENT_TYPE, reply.contentType.c_str());
    for (const auto &[name, value] : reply.headers)
        MHD_add_response_header(response, name.c_str(), value.c_str());
    const MHD_Result queued = MHD_queue_response(connection, reply.status, response);
    MHD_destroy_response(response);
    exchange.status = reply.status;
    exchange.bytesSent = reply.body.size();
    return queued == MHD_YES;
}

void HttpServer::jobEnded() {
    // Notified under the lock: the destructor may return as soon as it sees zero.
    std::lock_guard lock(m_jobsMutex);
    --m_runningJobs;
    m_jobsEnded.notify_all();
}
