#pragma once

#include <QThread>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

// GET /health on a thread of its own, one probe after another until stopped, each timed from
// connecting to the whole answer: what a client sees while the test's main thread attacks.
class HealthProbes {
public:
    explicit HealthProbes(quint16 port);
    ~HealthProbes();
    HealthProbes(const HealthProbes &) = delete;
    HealthProbes &operator=(const HealthProbes &) = delete;

    // Stops probing; the milliseconds of each probe, -1 for a probe that got no 200.
    std::vector<qint64> stop();

private:
    void run(quint16 port);

    std::atomic<bool> m_stopping = false;
    std::mutex m_mutex;
    std::vector<qint64> m_milliseconds;
    // A QThread, whose event dispatcher the sockets' notifiers need.
    std::unique_ptr<QThread> m_thread;
};

// The middle value: one slow scheduling moment on a busy machine is not the service's doing.
qint64 median(std::vector<qint64> values);
