/*
 * Finds the application through the screen's QML engine and, if history is kept, starts a save
 * that nobody waits for.
 */
#include "screens/history_recording.h"

#include "app/orvalin_app.h"
#include "history/history_store.h"
#include "platform/errors.h"
#include "providers/settings_provider.h"

#include <QCoroTask>
#include <QPointer>
#include <QQmlEngine>

namespace {
// The arguments are taken by value because the coroutine outlives the call that started it; the
// QPointer turns null if the screen is destroyed during the save.
QCoro::Task<> record(QPointer<QObject> screen, HistoryStore *store, HistoryEntry entry) {
    try {
        // Held in a local: GCC 12 destroys temporaries of a co_await expression twice.
        QCoro::Task<qint64> adding = store->add(std::move(entry));
        co_await std::move(adding);
    } catch (const std::exception &error) {
        // The signal is invoked by name, so the screen can be any QObject that has it.
        if (screen)
            QMetaObject::invokeMethod(
                screen, "transientMessage",
                Q_ARG(QString, QStringLiteral("Could not save to history: ") + errorText(error)));
    }
}
} // namespace

void recordInHistory(QObject *screen, HistoryEntry entry) {
    QQmlEngine *engine = qmlEngine(screen);
    // An object that was not created in a QML engine has none, and then nothing is recorded.
    if (!engine)
        return;
    auto *app = engine->singletonInstance<OrvalinApp *>(qmlTypeId("Orvalin", 1, 0, "OrvalinApp"));
    if (!app || !app->settings()->keepHistory())
        return;
    record(screen, app->history(), std::move(entry));
}
