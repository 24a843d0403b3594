#pragma once

#include <functional>

// What a caller holds to stop a running operation. The operation installs how it stops for as
// long as it can be stopped; cancelling before that, or after it has ended, is harmless.
class CancelToken {
public:
    void cancel();
    bool isCancelled() const { return m_cancelled; }

    // Installs `stop` for the lifetime of the hook, so that a cancel reaches it at once; a token
    // cancelled already calls it straight away.
    class Hook {
    public:
        Hook(CancelToken *token, std::function<void()> stop);
        ~Hook();
        Hook(const Hook &) = delete;
        Hook &operator=(const Hook &) = delete;

    private:
        CancelToken *m_token;
    };

private:
    bool m_cancelled = false;
    std::function<void()> m_stop;
};

// Thrown inside an operation that its caller cancelled, so that it unwinds to where the cancel
// is turned into an answer. Not an error, hence not a std::exception.
struct OperationCancelled {};
