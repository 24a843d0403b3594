/*
 * Runs queued tasks on worker threads and replaces a worker whose running task is no longer
 * wanted. Submitters and workers meet at the queue, while a watcher thread polls the `abandoned`
 * callbacks of running tasks, releases the workers concerned and starts others in their place. The
 * queue, the idle count and the worker list are guarded by one mutex, and tasks and hooks run
 * outside it.
 */
#include "worker_pool.h"

namespace {
// How soon a task that is no longer wanted gives up its place.
constexpr auto watchInterval = std::chrono::milliseconds(100);
} // namespace

WorkerPool::WorkerPool(std::size_t threads, std::size_t queueCapacity, Hooks hooks)
    : m_capacity(queueCapacity)
    , m_hooks(std::move(hooks)) {
    std::lock_guard lock(m_mutex);
    for (std::size_t i = 0; i < threads; ++i)
        startWorker();
    m_watcher = std::jthread([this](std::stop_token stop) { watchAbandonedTasks(stop); });
}

WorkerPool::~WorkerPool() {
    // The watcher ends first because it also adds and removes workers: after its join the list
    // stays as it is and can be walked without the lock.
    m_watcher.request_stop();
    m_watcher.join();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    // Joined after finishing every queued task: each one owes a reply.
    for (Worker &worker : m_workers)
        worker.thread.join();
}

void WorkerPool::beginStop() {
    m_prepareNext = false;
}

bool WorkerPool::trySubmit(std::function<void()> task, std::function<bool()> abandoned) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || m_queue.size() >= m_capacity)
            return false;
        m_queue.push_back({std::move(task), std::move(abandoned)});
    }
    m_wake.notify_one();
    return true;
}

bool WorkerPool::trySubmitToIdle(std::function<void()> task, std::function<bool()> abandoned) {
    {
        std::lock_guard lock(m_mutex);
        // A queued task already has a claim on an idle thread, which counts as idle until it wakes
        // and takes the lock. With two idle threads and one queued task there is room for one
        // more; with two queued there is none.
        if (m_stopping || m_idle <= m_queue.size())
            return false;
        m_queue.push_back({std::move(task), std::move(abandoned), false});
    }
    m_wake.notify_one();
    return true;
}

void WorkerPool::startWorker() {
    // The thread keeps a reference to its entry, which a list leaves valid while other entries
    // come and go. Once the watcher runs, the caller must hold the mutex.
    Worker &worker = m_workers.emplace_back();
    worker.thread = std::jthread([this, &worker] { run(worker); });
}

void WorkerPool::run(Worker &self) {
    if (m_hooks.onStart)
        m_hooks.onStart();
    bool worked = false;
    for (;;) {
        Task task;
        {
            std::unique_lock lock(m_mutex);
            const auto ready = [this] {
                return m_stopping || !m_queue.empty();
            };
            ++m_idle;
            // The timed wait follows a task only, so `onIdle` runs once per idle period and the
            // next wait has no limit. The thread leaves the idle count meanwhile, since it cannot
            // take a task during the hook.
            if (worked && m_hooks.onIdle && !m_wake.wait_for(lock, m_hooks.idleAfter, ready)) {
                --m_idle;
                lock.unlock();
                m_hooks.onIdle();
                worked = false;
                continue;
            }
            m_wake.wait(lock, ready);
            --m_idle;
            // Waking to an empty queue means the pool is stopping; queued tasks are finished
            // before that.
            if (m_queue.empty())
                return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            self.abandoned = std::move(task.abandoned);
        }
        if (self.abandoned)
            m_watch.notify_one();
        task.run();
        worked = true;
        bool othersWaiting = false;
        const bool prepareAfter = task.prepareAfter;
        {
            std::lock_guard lock(m_mutex);
            // Cleared under the lock, so that the watcher cannot ask about a task that has already
            // returned.
            self.abandoned = nullptr;
            if (self.released) {
                self.ended = true;
                return;
            }
            othersWaiting = !m_queue.empty();
        }
        if (m_hooks.afterTask && m_prepareNext && prepareAfter && !othersWaiting)
            m_hooks.afterTask();
    }
}

void WorkerPool::watchAbandonedTasks(std::stop_token stop) {
    std::unique_lock lock(m_mutex);
    while (!stop.stop_requested()) {
        const auto watching = [this] {
            for (const Worker &worker : m_workers) {
                if (worker.abandoned && !worker.released)
                    return true;
            }
            return false;
        };
        if (!watching()) {
            m_watch.wait(lock, stop, watching);
            continue;
        }
        // The predicate is never true, so new tasks do not cut the interval short; only a stop
        // request does.
        m_watch.wait_for(lock, stop, watchInterval, [] { return false; });
        joinEndedWorkers(lock);
        for (Worker &worker : m_workers) {
            if (worker.abandoned && !worker.released && worker.abandoned()) {
                worker.released = true;
                // Appending during the loop keeps the list's iterators valid, and the new worker
                // is passed over because it has no callback yet.
                startWorker();
            }
        }
    }
}

void WorkerPool::joinEndedWorkers(std::unique_lock<std::mutex> &lock) {
    std::list<Worker> ended;
    for (auto worker = m_workers.begin(); worker != m_workers.end();) {
        const auto next = std::next(worker);
        if (worker->ended)
            ended.splice(ended.end(), m_workers, worker);
        worker = next;
    }
    // Outside the lock: a thread's end frees what it loaded, which takes a while.
    lock.unlock();
    for (Worker &worker : ended)
        worker.thread.join();
    lock.lock();
}
