#pragma once

#include "history/history_entry.h"
#include "history/history_schema.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <stdexcept>

// A failed history operation, carrying the database's own text.
class HistoryError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The history file and its one connection. Not thread-safe: it is created, used and destroyed on
// one thread. Every operation opens the file first when it is not yet open, so that a folder
// that becomes writable later is used from then on; errors are thrown as HistoryError.
class HistoryDatabase {
public:
    enum class State { Closed, Ready, NewerSchema };

    explicit HistoryDatabase(QString path,
                             QList<HistoryMigration> migrations = historyMigrations());
    ~HistoryDatabase();
    HistoryDatabase(const HistoryDatabase &) = delete;
    HistoryDatabase &operator=(const HistoryDatabase &) = delete;

    // Opens the file, creating or migrating it. A damaged file is moved aside and a new one
    // started; its new name is returned. A file from a newer version is left untouched and
    // opened for reading only.
    std::optional<QString> open();
    State state() const { return m_state; }
    QString path() const { return m_path; }

    qint64 add(const HistoryEntry &entry);
    // Puts back an entry removed before, under its own id.
    void restore(const HistoryEntry &entry);
    std::optional<HistoryEntry> remove(qint64 id);
    void clear();
    QList<HistoryEntry> page(const HistoryQuery &query);
    int schemaVersion();

    // Moves the current file aside (as a damaged one is) and starts a new history; for a file
    // from a newer version, once the user has agreed. Returns the file's new name.
    QString setAsideAndStartNew();

    // The statement page() runs for the query, with its values as named parameters (":match",
    // ":kind", ":beforeWhen", ":beforeId", ":limit").
    static QString pageStatement(const HistoryQuery &query);
    // The search field's text as an FTS5 query: every word a quoted prefix, so that no character
    // the user types is read as query syntax. Empty when there is no word to look for.
    static QString matchExpression(const QString &search);

private:
    void connect();
    void disconnect();
    void migrate();
    void requireWritable();
    QString moveAside();
    qint64 insert(const HistoryEntry &entry, bool keepId);

    QString m_path;
    QList<HistoryMigration> m_migrations;
    QString m_connectionName;
    State m_state = State::Closed;
};
