#include "worker_pool.h"

WorkerPool::WorkerPool(std::size_t threads, std::size_t queueCapacity,
                       std::function<void()> threadStart, std::function<void()> afterTask)
    : m_capacity(queueCapacity) {
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this, threadStart, afterTask] { run(threadStart, afterTask); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The jthreads join here, after finishing every queued task: each one owes a reply.
}

bool WorkerPool::trySubmit(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_queue.size() >= m_capacity)
            return false;
        m_queue.push_back(std::move(task));
    }
    m_wake.notify_one();
    return true;
}

void WorkerPool::run(const std::function<void()> &threadStart,
                     const std::function<void()> &afterTask) {
    if (threadStart)
        threadStart();
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
        if (afterTask)
            afterTask();
    }
}
