#pragma once

#include <QCoroTask>
#include <QEventLoop>
#include <exception>
#include <optional>
#include <type_traits>

// Runs `task` to its end in a nested event loop and hands back its result or rethrows its
// error. QCoro's own waitFor() never returns when the task throws.
namespace TaskWait {
template<class T>
QCoro::Task<> settle(QCoro::Task<T> task, std::optional<T> &result, std::exception_ptr &failure,
                     bool &done, QEventLoop &loop) {
    try {
        result.emplace(co_await std::move(task));
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}

inline QCoro::Task<> settle(QCoro::Task<> task, std::exception_ptr &failure, bool &done,
                            QEventLoop &loop) {
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    done = true;
    loop.quit();
}
} // namespace TaskWait

template<class T> T waitForTask(QCoro::Task<T> task) {
    QEventLoop loop;
    std::exception_ptr failure;
    bool done = false;
    if constexpr (std::is_void_v<T>) {
        TaskWait::settle(std::move(task), failure, done, loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
    } else {
        std::optional<T> result;
        TaskWait::settle(std::move(task), result, failure, done, loop);
        if (!done)
            loop.exec();
        if (failure)
            std::rethrow_exception(failure);
        return std::move(*result);
    }
}
