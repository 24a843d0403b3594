#pragma once

#include "request.h"
#include "worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <sys/socket.h>
#include <vector>

struct MHD_Daemon;
struct MHD_Connection;
class AnswerChannel;

// The HTTP front of the service, on GNU libmicrohttpd: a few network threads parse requests and
// send answers; a request's engine work runs on the worker pool while its connection waits
// suspended, so the network threads stay free (GET /health answers at once under load).
class HttpServer {
public:
    struct Settings {
        // A listening socket handed over by systemd; otherwise `address` is bound.
        int inheritedSocket = -1;
        sockaddr_storage address{};
        unsigned networkThreads = 2;
        unsigned maxConnections = 256;
        std::chrono::seconds idleTimeout{30};
    };
    using Router = std::function<std::unique_ptr<Request>(const RequestHead &)>;

    // Throws std::runtime_error when the daemon cannot start (address in use, for example).
    HttpServer(const Settings &settings, Router router, WorkerPool &recognitionWorkers,
               WorkerPool &synthesisWorkers);
    // Stops as stop() does, waiting for every answer.
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    std::uint16_t port() const;

    // Winds down: new requests get 503, answers that are ready are sent in full, and work still
    // running after `patience` is cancelled (its client told so). Returns once every request
    // has been answered, or at `limit` once no job is left running.
    void stop(std::chrono::milliseconds patience, std::chrono::milliseconds limit);

private:
    struct Exchange;
    struct DaemonStop {
        void operator()(MHD_Daemon *daemon) const;
    };
    friend struct HttpCallbacks;

    bool serve(MHD_Connection *connection, Exchange &exchange, std::string_view body,
               std::size_t *bodySize);
    bool startJob(MHD_Connection *connection, Exchange &exchange, Job job, Work work);
    static bool send(MHD_Connection *connection, Exchange &exchange, Reply reply);
    static bool sendStream(MHD_Connection *connection, Exchange &exchange);
    void exchangeEnded(const std::shared_ptr<AnswerChannel> &channel);

    Router m_router;
    WorkerPool &m_recognitionWorkers;
    WorkerPool &m_synthesisWorkers;
    std::atomic<bool> m_stopping = false;
    bool m_stopped = false;
    std::mutex m_exchangesMutex;
    std::condition_variable m_exchangeEnded;
    // Requests whose answer has not been sent yet, and the channels of those with a job.
    unsigned m_openExchanges = 0;
    std::vector<std::shared_ptr<AnswerChannel>> m_jobs;
    std::atomic<unsigned> m_openConnections = 0;
    std::unique_ptr<MHD_Daemon, DaemonStop> m_daemon;
};
