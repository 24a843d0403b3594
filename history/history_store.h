#pragma once

#include "history/history_entry.h"

#include <QCoroTask>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPromise>
#include <QThread>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <type_traits>

class HistoryDatabase;

// The history as the UI sees it: every operation runs on the store's own thread, which holds
// the one connection, and is awaited as a coroutine. Errors arrive as HistoryError.
class HistoryStore : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The history is owned by OrvalinApp")
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY stateChanged)

public:
    // `$XDG_DATA_HOME/Orvalin/history.sqlite`.
    static QString defaultPath();

    explicit HistoryStore(QObject *parent = nullptr);
    explicit HistoryStore(std::unique_ptr<HistoryDatabase> database, QObject *parent = nullptr);
    ~HistoryStore() override;

    // True while the file is from a newer version of Orvalin and the user has not agreed to set
    // it aside: it is read, never written.
    bool readOnly() const { return m_readOnly; }

    // Opens the file; a damaged one is set aside and `notice` says so once.
    QCoro::Task<> open();
    QCoro::Task<qint64> add(HistoryEntry entry);
    QCoro::Task<QList<HistoryEntry>> page(HistoryQuery query);
    QCoro::Task<std::optional<HistoryEntry>> remove(qint64 id);
    QCoro::Task<> restore(HistoryEntry entry);
    QCoro::Task<> clear();
    // Moves a file from a newer version aside and starts a new history.
    QCoro::Task<> setAsideNewerHistory();

signals:
    void stateChanged();
    // Entries were added, removed or cleared; lists showing them load again.
    void entriesChanged();
    // Something the user should read once, such as a damaged file having been set aside.
    void notice(const QString &text);

private:
    // Runs `work` with the database on the store's thread.
    template<class Work> auto onDatabase(Work work) {
        using Result = std::invoke_result_t<Work, HistoryDatabase &>;
        auto promise = std::make_shared<QPromise<Result>>();
        QFuture<Result> future = promise->future();
        promise->start();
        QMetaObject::invokeMethod(m_context, [database = m_database, promise, work]() mutable {
            try {
                if constexpr (std::is_void_v<Result>)
                    work(*database);
                else
                    promise->addResult(work(*database));
            } catch (...) {
                promise->setException(std::current_exception());
            }
            promise->finish();
        });
        return future;
    }
    QCoro::Task<> ensureOpen();
    void updateState(bool readOnly);

    std::shared_ptr<HistoryDatabase> m_database;
    QThread m_thread;
    QObject *m_context = nullptr; // lives on m_thread
    bool m_opened = false;
    bool m_readOnly = false;
};
