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

struct MHD_Daemon;
struct MHD_Connection;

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
    HttpServer(const Settings &settings, Router router, WorkerPool &workers);
    // Stops accepting, waits for the answers that workers still owe, then stops.
    ~HttpServer();
    HttpServer(const HttpServer &) = delete;
    HttpServer &operator=(const HttpServer &) = delete;

    std::uint16_t port() const;

private:
    struct Exchange;
    struct DaemonStop {
        void operator()(MHD_Daemon *daemon) const;
    };
    friend struct HttpCallbacks;

    bool serve(MHD_Connection *connection, Exchange &exchange, std::string_view body,
               std::size_t *bodySize);
    bool startJob(MHD_Connection *connection, Exchange &exchange, Job job);
    static bool send(MHD_Connection *connection, Exchange &exchange, const Reply &reply);
    void jobEnded();

    Router m_router;
    WorkerPool &m_workers;
    std::mutex m_jobsMutex;
    std::condition_variable m_jobsEnded;
    unsigned m_runningJobs = 0;
    std::atomic<unsigned> m_openConnections = 0;
    std::unique_ptr<MHD_Daemon, DaemonStop> m_daemon;
};
