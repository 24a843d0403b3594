/*
 * Runs the history's operations as coroutines on one worker thread. A call waits until the file is
 * open, hands a lambda to onDatabase() and awaits its future; what the lambda throws comes out of
 * that co_await. The lambdas pass through one event queue, so they run in the order they were
 * asked for. Members are touched after a wait only when a QPointer shows that the store still
 * exists, and changes are announced once the work has succeeded.
 */
#include "history/history_store.h"

#include "history/audio_length.h"
#include "history/history_database.h"

#include <QCoroFuture>
#include <QPointer>
#include <QStandardPaths>

QString HistoryStore::defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Orvalin/history.sqlite");
}

HistoryStore::HistoryStore(QObject *parent)
    : HistoryStore(std::make_unique<HistoryDatabase>(defaultPath()), parent) {
}

HistoryStore::HistoryStore(std::unique_ptr<HistoryDatabase> database, QObject *parent)
    : QObject(parent)
    , m_database(std::move(database))
    , m_context(new QObject) {
    m_thread.setObjectName(QStringLiteral("history"));
    // The context has no parent because Qt does not move an object that has one. Work queued to it
    // runs in this thread's event loop.
    m_context->moveToThread(&m_thread);
    m_thread.start();
}

// Waits for the work already queued, so it can take as long as that work does. It must not run on
// m_thread itself, where the blocking call would wait for itself forever.
HistoryStore::~HistoryStore() {
    // The connection is closed on the thread that opened it, after the work already asked for.
    QMetaObject::invokeMethod(
        m_context, [this] { m_database.reset(); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    // Deleted only once the thread has ended: an object must not be deleted from outside while its
    // thread may still deliver events to it.
    delete m_context;
}

QCoro::Task<> HistoryStore::open() {
    QPointer<HistoryStore> self(this);
    struct Opened {
        std::optional<QString> setAside;
        bool newer = false;
    };
    // Each future is held in a local: GCC 12 destroys temporaries of a co_await expression twice.
    const QFuture<Opened> opening = onDatabase([](HistoryDatabase &database) {
        // Both answers are taken in one piece of work, so no other operation can come between
        // opening and reading the state.
        Opened result;
        result.setAside = database.open();
        result.newer = database.state() == HistoryDatabase::State::NewerSchema;
        return result;
    });
    const Opened opened = co_await opening;
    if (!self)
        co_return;
    // An exception from opening leaves at the co_await above, so m_opened stays false and the next
    // operation tries again.
    self->m_opened = true;
    self->updateState(opened.newer);
    if (opened.setAside)
        emit self->notice(QStringLiteral("The history file was damaged. It was moved aside and a "
                                         "new history was started."));
}

QCoro::Task<> HistoryStore::ensureOpen() {
    if (!m_opened)
        co_await open();
}

// Signals real changes only: m_readOnly starts as false, so opening a file of a known schema emits
// nothing.
void HistoryStore::updateState(bool readOnly) {
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    emit stateChanged();
}

// The entry is taken by value because the coroutine can suspend and outlive the caller's argument.
QCoro::Task<qint64> HistoryStore::add(HistoryEntry entry) {
    QPointer<HistoryStore> self(this);
    co_await ensureOpen();
    // The store may have closed while it opened.
    if (!self)
        throw HistoryError("the history was closed");
    const QFuture<qint64> adding =
        onDatabase([entry = std::move(entry)](HistoryDatabase &database) {
            // The length is read from the file here, away from the UI thread, when not given.
            HistoryEntry complete = entry;
            // A count of zero means that no length was given; any other length is passed on
            // unchanged.
            if (complete.audioLength.count() == 0)
                complete.audioLength = audioLengthOf(complete.audioPath);
            return database.add(complete);
        });
    const qint64 id = co_await adding;
    // The work is done even if the store has gone meanwhile: the caller still gets the id and only
    // the signal is left out.
    if (self)
        emit self->entriesChanged();
    co_return id;
}

QCoro::Task<QList<HistoryEntry>> HistoryStore::page(HistoryQuery query) {
    QPointer<HistoryStore> self(this);
    co_await ensureOpen();
    // The store may have closed while it opened.
    if (!self)
        throw HistoryError("the history was closed");
    const QFuture<QList<HistoryEntry>> reading = onDatabase(
        [query = std::move(query)](HistoryDatabase &database) { return database.page(query); });
    co_return co_await reading;
}

// Hands back what the database removed, which restore() accepts again. entriesChanged() follows
// even when the result is empty.
QCoro::Task<std::optional<HistoryEntry>> HistoryStore::remove(qint64 id) {
    QPointer<HistoryStore> self(this);
    co_await ensureOpen();
    // The store may have closed while it opened.
    if (!self)
        throw HistoryError("the history was closed");
    const QFuture<std::optional<HistoryEntry>> removing =
        onDatabase([id](HistoryDatabase &database) { return database.remove(id); });
    std::optional<HistoryEntry> removed = co_await removing;
    if (self)
        emit self->entriesChanged();
    co_return removed;
}

// Unlike add(), passes the entry on as it is, without filling in a missing length.
QCoro::Task<> HistoryStore::restore(HistoryEntry entry) {
    QPointer<HistoryStore> self(this);
    co_await ensureOpen();
    // The store may have closed while it opened.
    if (!self)
        throw HistoryError("the history was closed");
    const QFuture<void> restoring = onDatabase(
        [entry = std::move(entry)](HistoryDatabase &database) { database.restore(entry); });
    co_await restoring;
    if (self)
        emit self->entriesChanged();
}

QCoro::Task<> HistoryStore::clear() {
    QPointer<HistoryStore> self(this);
    co_await ensureOpen();
    // The store may have closed while it opened.
    if (!self)
        throw HistoryError("the history was closed");
    const QFuture<void> clearing = onDatabase([](HistoryDatabase &database) { database.clear(); });
    co_await clearing;
    if (self)
        emit self->entriesChanged();
}

// Does not go through ensureOpen(): the database work itself ends with a new history, and setting
// m_opened keeps later calls from opening it again.
QCoro::Task<> HistoryStore::setAsideNewerHistory() {
    QPointer<HistoryStore> self(this);
    const QFuture<void> settingAside =
        onDatabase([](HistoryDatabase &database) { database.setAsideAndStartNew(); });
    co_await settingAside;
    if (!self)
        co_return;
    self->m_opened = true;
    // Comes before entriesChanged(), so that lists loading again already find readOnly() false.
    self->updateState(false);
    emit self->entriesChanged();
}
