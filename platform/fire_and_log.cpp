/*
 * Detaches a task by awaiting it in a wrapper coroutine that runs on by itself and turns
 * exceptions into log warnings.
 */
#include "platform/fire_and_log.h"

#include "platform/errors.h"

namespace {
// Parameters are values, so the coroutine frame owns them after the caller returns.
QCoro::Task<> awaitAndLog(QCoro::Task<> operation, const QLoggingCategory &(*category)(),
                          QString what) {
    try {
        co_await std::move(operation);
    } catch (const std::exception &error) {
        qCWarning(category).noquote() << what << u"failed:" << errorText(error);
    }
}
} // namespace

void fireAndLog(QCoro::Task<> operation, const QLoggingCategory &(*category)(), QString what) {
    awaitAndLog(std::move(operation), category, std::move(what));
}
