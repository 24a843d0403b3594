#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads for engine work, away from the threads that serve the network. The queue is bounded
// so that a flood of requests is refused instead of piling up.
class WorkerPool {
public:
    // `threadStart` runs first on each thread (loading its engines), `afterTask` after each task
    // (preparing for the next one while the queue may be empty).
    WorkerPool(std::size_t threads, std::size_t queueCapacity, std::function<void()> threadStart,
               std::function<void()> afterTask);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // False when the queue is full. The task must not throw.
    bool trySubmit(std::function<void()> task);

private:
    void run(const std::function<void()> &threadStart, const std::function<void()> &afterTask);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::size_t m_capacity;
    bool m_stopping = false;
    std::vector<std::jthread> m_threads;
};
