#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

// Threads for engine work, away from the threads that serve the network. The queue is bounded
// so that a flood of requests is refused instead of piling up.
// An engine call cannot be interrupted (the speech engine's end of an utterance can search for
// seconds), so a task whose answer is no longer wanted gives up its place instead: another
// thread takes the queue at once and the abandoned one ends when its task returns.
class WorkerPool {
public:
    struct Hooks {
        // On each thread as it starts, before its first task.
        std::function<void()> onStart;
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

    // False when the queue is full. The task must not throw. `abandoned`, when given, is asked
    // while the task runs, from another thread, whether its outcome is still wanted.
    bool trySubmit(std::function<void()> task, std::function<bool()> abandoned = {});
    // Runs a share of a running task's work on a thread that is idle now: false when none is,
    // or when a queued task is waiting for one. Nothing is prepared after it, since the same
    // work goes on.
    bool trySubmitToIdle(std::function<void()> task, std::function<bool()> abandoned);
    // The tasks already queued still run, but nothing is prepared after them: the service is
    // about to exit.
    void beginStop();

private:
    struct Task {
        std::function<void()> run;
        std::function<bool()> abandoned;
        bool prepareAfter = true;
    };
    struct Worker {
        std::function<bool()> abandoned; // of the running task
        bool released = false;
        bool ended = false;
        std::jthread thread;
    };

    void startWorker();
    void run(Worker &self);
    void watchAbandonedTasks(std::stop_token stop);
    void joinEndedWorkers(std::unique_lock<std::mutex> &lock);

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable_any m_watch;
    std::deque<Task> m_queue;
    std::size_t m_capacity;
    std::size_t m_idle = 0;
    Hooks m_hooks;
    bool m_stopping = false;
    std::atomic<bool> m_prepareNext = true;
    std::list<Worker> m_workers;
    std::jthread m_watcher;
};
