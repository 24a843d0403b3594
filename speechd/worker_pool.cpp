#include "worker_pool.h"

WorkerPool::WorkerPool(std::size_t threads, std::size_t queueCapacity, Hooks hooks)
    : m_capacity(queueCapacity)
    , m_hooks(std::move(hooks)) {
    for (std::size_t i = 0; i < threads; ++i)
        m_threads.emplace_back([this] { run(); });
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // The jthreads join here, after finishing every queued task: each one owes a reply.
}

void WorkerPool::beginStop() {
    m_prepareNext = false;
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

void WorkerPool::run() {
    bool worked = false;
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [this] {
                return m_stopping || !m_queue.empty();
            };
            if (worked && m_hooks.onIdle && !m_wake.wait_for(lock, m_hooks.idleAfter, ready)) {
                lock.unlock();
                m_hooks.onIdle();
                worked = false;
                continue;
            }
            m_wake.wait(lock, ready);
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
        }
        task();
        worked = true;
        bool othersWaiting = false;
        {
            std::lock_guard lock(m_mutex);
            othersWaiting = !m_queue.empty();
        }
        if (m_hooks.afterTask && m_prepareNext && !othersWaiting)
            m_hooks.afterTask();
    }
}
