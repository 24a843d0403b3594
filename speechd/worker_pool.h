#pragma once

#include <atomic>
#include <chrono>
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
    struct Hooks {
        // After each task when no other task is waiting: preparing for the next one.
        std::function<void()> afterTask;
        // On a thread that had no task for `idleAfter` since its last one: releasing what it
        // loaded.
        std::function<void()> onIdle;
        std::chrono::milliseconds idleAfter{std::chrono::minutes(5)};
    };

    WorkerPool(std::size_t threads, std::size_t queueCapacity, Hooks hooks);
    ~WorkerPool();
    WorkerPool(const WorkerPool &) = delete;
    WorkerPool &operator=(const WorkerPool &) = delete;

    // False when the queue is full. The task must not throw.
    bool trySubmit(std::function<void()> task);
    // The tasks already queued still run, but nothing is prepared after them: the service is
    // about to exit.
    void beginStop();

private:
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_queue;
    std::size_t m_capacity;
    Hooks m_hooks;
    bool m_stopping = false;
    std::atomic<bool> m_prepareNext = true;
    std::vector<std::jthread> m_threads;
};
