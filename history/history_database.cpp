#include "history/history_database.h"

#include <QAtomicInteger>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QVariant>

namespace {
// The file is not a database, or its pages do not hold together.
class DamagedFile : public HistoryError {
public:
    using HistoryError::HistoryError;
};

constexpr int sqliteBusy = 5;
constexpr int sqliteCorrupt = 11;
constexpr int sqliteNotADatabase = 26;
// Another window writing at the same time waits for at most this long.
constexpr int busyTimeoutMs = 10000;

// The order is a contract: entryFrom() reads these columns by position and insert() lists its
// placeholders in the same order, so a new column has to be added in all three places.
const QString columns = QStringLiteral(
    "id, kind, created_ms, text, audio_path, audio_length_ms, language, service_url, segments,"
    " voice, speed, input_path, effect_id");

// SQLite may report an extended code whose low byte is the primary one: 267 & 0xff is 11, so
// damage in a virtual table is recognised too. Only open() catches DamagedFile by itself; thrown
// from a later operation it reaches the caller as a HistoryError and moves no file.
[[noreturn]] void fail(const QSqlError &error) {
    const int code = error.nativeErrorCode().toInt() & 0xff;
    const std::string text = error.text().toStdString();
    if (code == sqliteCorrupt || code == sqliteNotADatabase)
        throw DamagedFile(text);
    throw HistoryError(text);
}

void exec(QSqlQuery &query) {
    if (!query.exec())
        fail(query.lastError());
}

// For statements without parameters. Qt's SQLite driver takes one statement per call, which is why
// a migration is a list of them.
void exec(QSqlDatabase database, const QString &statement) {
    QSqlQuery query(database);
    if (!query.exec(statement))
        fail(query.lastError());
}

// SQLite takes the write lock for this switch without asking the busy handler, so a second window
// opening the same new file would fail at once; it tries again for as long as a write would wait.
void useWriteAheadLog(QSqlDatabase database) {
    const QDeadlineTimer deadline(busyTimeoutMs);
    for (;;) {
        QSqlQuery query(database);
        if (query.exec(QStringLiteral("PRAGMA journal_mode = WAL")))
            return;
        const QSqlError error = query.lastError();
        if ((error.nativeErrorCode().toInt() & 0xff) != sqliteBusy || deadline.hasExpired())
            fail(error);
        QThread::msleep(5);
    }
}

// Forward-only has to be set before the query runs; it spares Qt from caching rows that are read
// just once.
QSqlQuery prepared(QSqlDatabase database, const QString &statement) {
    QSqlQuery query(database);
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        fail(query.lastError());
    return query;
}

// Without a row the result is an invalid QVariant, which toInt() turns into 0.
QVariant scalar(QSqlDatabase database, const QString &statement) {
    QSqlQuery query = prepared(database, statement);
    exec(query);
    return query.next() ? query.value(0) : QVariant();
}

// Qt binds a null QString as SQL NULL; the columns hold empty text instead.
QString nonNull(const QString &text) {
    return text.isNull() ? QStringLiteral("") : text;
}

// Expects a row selected with the columns list and already positioned by next(). The kind is cast
// unchecked and relies on the table's CHECK constraint.
HistoryEntry entryFrom(const QSqlQuery &row) {
    HistoryEntry entry;
    entry.id = row.value(0).toLongLong();
    entry.kind = HistoryEntry::Kind(row.value(1).toInt());
    // In UTC: a local time consults the time zone file for every row read; what shows a time
    // converts it.
    entry.when = QDateTime::fromMSecsSinceEpoch(row.value(2).toLongLong(), Qt::UTC);
    entry.text = row.value(3).toString();
    entry.audioPath = row.value(4).toString();
    entry.audioLength = std::chrono::milliseconds(row.value(5).toLongLong());
    entry.language = row.value(6).toString();
    entry.serviceUrl = row.value(7).toString();
    entry.segmentsJson = row.value(8).toString();
    entry.voice = row.value(9).toString();
    entry.speed = row.value(10).toDouble();
    entry.inputPath = row.value(11).toString();
    entry.effectId = row.value(12).toString();
    return entry;
}

// Writes that read first take the write lock at once, so that two windows never both hold a
// read lock and wait for each other to give it up.
class WriteTransaction {
public:
    // If BEGIN fails, the constructor throws and the destructor does not run, so no ROLLBACK is
    // sent for a transaction that never started.
    explicit WriteTransaction(QSqlDatabase database)
        : m_database(database) {
        exec(m_database, QStringLiteral("BEGIN IMMEDIATE"));
    }
    // Runs ROLLBACK without the throwing helper, because this may happen while another exception
    // unwinds the stack.
    ~WriteTransaction() {
        if (!m_committed)
            QSqlQuery(m_database).exec(QStringLiteral("ROLLBACK"));
    }
    // The flag is set after COMMIT has succeeded; if COMMIT throws, the destructor still rolls
    // back.
    void commit() {
        exec(m_database, QStringLiteral("COMMIT"));
        m_committed = true;
    }

private:
    QSqlDatabase m_database;
    bool m_committed = false;
};
} // namespace

HistoryDatabase::HistoryDatabase(QString path, QList<HistoryMigration> migrations)
    : m_path(std::move(path))
    , m_migrations(std::move(migrations)) {
    // Qt registers connections by name, and adding one under a name in use replaces the old one.
    // The counter gives each object a connection of its own.
    static QAtomicInteger<int> created;
    m_connectionName = QStringLiteral("orvalin-history-") + QString::number(created++);
}

HistoryDatabase::~HistoryDatabase() {
    disconnect();
}

// The inner scope destroys the handle before disconnect() removes the connection, since Qt wants
// no handle left at that point; the error is copied out first. A successful open says nothing
// about the content, because SQLite reads the file only when a statement needs it.
void HistoryDatabase::connect() {
    QSqlError error;
    {
        QSqlDatabase database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
        database.setDatabaseName(m_path);
        if (database.open())
            return;
        error = database.lastError();
    }
    disconnect();
    fail(error);
}

void HistoryDatabase::disconnect() {
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    // The false keeps Qt from opening a closed connection just to close it again. The temporary
    // handle is gone before the next statement removes the connection.
    QSqlDatabase::database(m_connectionName, false).close();
    QSqlDatabase::removeDatabase(m_connectionName);
    m_state = State::Closed;
}

std::optional<QString> HistoryDatabase::open() {
    if (m_state != State::Closed)
        return std::nullopt;
    const QString folder = QFileInfo(m_path).absolutePath();
    if (!QDir().mkpath(folder))
        throw HistoryError("cannot create the folder " + folder.toStdString());
    std::optional<QString> setAside;
    // Outside the try block, so a file that cannot be opened is reported to the caller and not
    // moved aside as damaged.
    connect();
    try {
        migrate();
    } catch (const DamagedFile &) {
        // Unwinding has already destroyed the handles in migrate() and rolled back its
        // transaction. The connection has to be closed before the file is renamed, or it would
        // stay attached to the old file.
        disconnect();
        setAside = moveAside();
        connect();
        migrate();
    } catch (...) {
        disconnect();
        throw;
    }
    return setAside;
}

void HistoryDatabase::migrate() {
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    exec(database, QStringLiteral("PRAGMA busy_timeout = ") + QString::number(busyTimeoutMs));
    // Reading the version is the first read of the file: a file that is not a database fails here.
    if (scalar(database, QStringLiteral("PRAGMA user_version")).toInt() > m_migrations.size()) {
        m_state = State::NewerSchema;
        return;
    }
    useWriteAheadLog(database);
    // With the write-ahead log a crash can lose the last entries but never damages the file, so
    // an entry need not wait for the disk to sync.
    exec(database, QStringLiteral("PRAGMA synchronous = NORMAL"));
    exec(database, QStringLiteral("PRAGMA foreign_keys = ON"));
    const QString check = scalar(database, QStringLiteral("PRAGMA quick_check")).toString();
    if (check != QLatin1String("ok"))
        throw DamagedFile(check.toStdString());

    // Two windows starting at once: the second finds the first's steps done once it gets the lock.
    WriteTransaction transaction(database);
    const int version = scalar(database, QStringLiteral("PRAGMA user_version")).toInt();
    if (version > m_migrations.size()) {
        m_state = State::NewerSchema;
        return;
    }
    for (int step = version; step < m_migrations.size(); ++step) {
        for (const QString &statement : m_migrations.at(step))
            exec(database, statement);
    }
    if (version < m_migrations.size())
        exec(database,
             QStringLiteral("PRAGMA user_version = ") + QString::number(m_migrations.size()));
    transaction.commit();
    m_state = State::Ready;
}

// The connection must be closed before this is called. A second file set aside within the same
// second gets the suffix "-2", the next "-3", so an earlier copy keeps its name.
QString HistoryDatabase::moveAside() {
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = m_path + QStringLiteral(".damaged-") + stamp;
    for (int attempt = 2; QFile::exists(target); ++attempt)
        target = m_path + QStringLiteral(".damaged-") + stamp + QLatin1Char('-')
                 + QString::number(attempt);
    if (!QFile::rename(m_path, target))
        throw HistoryError("cannot move the damaged history aside to " + target.toStdString());
    // The journal belongs with its file; without it a new history must not read the old one's.
    for (const QLatin1String suffix : {QLatin1String("-wal"), QLatin1String("-shm")}) {
        if (QFile::exists(m_path + suffix))
            QFile::rename(m_path + suffix, target + suffix);
    }
    return target;
}

QString HistoryDatabase::setAsideAndStartNew() {
    open();
    disconnect();
    const QString target = moveAside();
    open();
    return target;
}

// Opening first matters, because the state is known only once migrate() has compared versions.
// Reads skip this check and so still work on a newer file.
void HistoryDatabase::requireWritable() {
    open();
    if (m_state == State::NewerSchema)
        throw HistoryError("the history was written by a newer version of Orvalin");
}

int HistoryDatabase::schemaVersion() {
    open();
    return scalar(QSqlDatabase::database(m_connectionName, false),
                  QStringLiteral("PRAGMA user_version"))
        .toInt();
}

qint64 HistoryDatabase::insert(const HistoryEntry &entry, bool keepId) {
    requireWritable();
    QSqlQuery query = prepared(
        QSqlDatabase::database(m_connectionName, false),
        QStringLiteral("INSERT INTO entries (") + columns
            + QStringLiteral(") VALUES (:id, :kind, :created, :text, :audio, :length, :language,"
                             " :service, :segments, :voice, :speed, :input, :effect)"));
    // A NULL id makes SQLite assign the next one. With keepId the entry's own id is used, and the
    // insert fails if a row already has it.
    query.bindValue(QStringLiteral(":id"), keepId ? QVariant(entry.id) : QVariant());
    query.bindValue(QStringLiteral(":kind"), int(entry.kind));
    const QDateTime when = entry.when.isValid() ? entry.when : QDateTime::currentDateTime();
    query.bindValue(QStringLiteral(":created"), when.toMSecsSinceEpoch());
    // Binding NULL would not fall back to the column's DEFAULT but break its NOT NULL constraint.
    query.bindValue(QStringLiteral(":text"), nonNull(entry.text));
    query.bindValue(QStringLiteral(":audio"), nonNull(entry.audioPath));
    query.bindValue(QStringLiteral(":length"), qint64(entry.audioLength.count()));
    query.bindValue(QStringLiteral(":language"), nonNull(entry.language));
    query.bindValue(QStringLiteral(":service"), nonNull(entry.serviceUrl));
    query.bindValue(QStringLiteral(":segments"), nonNull(entry.segmentsJson));
    query.bindValue(QStringLiteral(":voice"), nonNull(entry.voice));
    query.bindValue(QStringLiteral(":speed"), entry.speed);
    query.bindValue(QStringLiteral(":input"), nonNull(entry.inputPath));
    query.bindValue(QStringLiteral(":effect"), nonNull(entry.effectId));
    exec(query);
    return query.lastInsertId().toLongLong();
}

qint64 HistoryDatabase::add(const HistoryEntry &entry) {
    return insert(entry, false);
}

void HistoryDatabase::restore(const HistoryEntry &entry) {
    insert(entry, true);
}

// The write lock is taken before the row is read, so the entry returned is exactly the one deleted
// and can be handed to restore() later. An unknown id returns nothing, and the destructor ends the
// transaction.
std::optional<HistoryEntry> HistoryDatabase::remove(qint64 id) {
    requireWritable();
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    WriteTransaction transaction(database);
    std::optional<HistoryEntry> removed;
    {
        QSqlQuery row = prepared(database, QStringLiteral("SELECT ") + columns
                                               + QStringLiteral(" FROM entries WHERE id = :id"));
        row.bindValue(QStringLiteral(":id"), id);
        exec(row);
        if (!row.next())
            return std::nullopt;
        removed = entryFrom(row);
    }
    QSqlQuery deletion = prepared(database, QStringLiteral("DELETE FROM entries WHERE id = :id"));
    deletion.bindValue(QStringLiteral(":id"), id);
    exec(deletion);
    transaction.commit();
    return removed;
}

// The delete trigger runs for each row, which keeps the word index in step with the table.
// AUTOINCREMENT remembers the highest id, so numbering continues after a clear.
void HistoryDatabase::clear() {
    requireWritable();
    QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
    WriteTransaction transaction(database);
    exec(database, QStringLiteral("DELETE FROM entries"));
    transaction.commit();
}

QList<HistoryEntry> HistoryDatabase::page(const HistoryQuery &query) {
    open();
    QList<HistoryEntry> entries;
    entries.reserve(query.limit);
    const QString match = matchExpression(query.search);
    QSqlQuery rows =
        prepared(QSqlDatabase::database(m_connectionName, false), pageStatement(query));
    // Each condition here must match the one in pageStatement() that adds the placeholder;
    // otherwise a parameter stays unbound or a bound name does not exist.
    if (!match.isEmpty())
        rows.bindValue(QStringLiteral(":match"), match);
    if (query.kind)
        rows.bindValue(QStringLiteral(":kind"), int(*query.kind));
    if (query.beforeWhen) {
        rows.bindValue(QStringLiteral(":beforeWhen"), query.beforeWhen->toMSecsSinceEpoch());
        rows.bindValue(QStringLiteral(":beforeId"), query.beforeId);
    }
    rows.bindValue(QStringLiteral(":limit"), query.limit);
    exec(rows);
    while (rows.next())
        entries.append(entryFrom(rows));
    return entries;
}

QString HistoryDatabase::pageStatement(const HistoryQuery &query) {
    // Only fixed clauses are put together here; every value the user gave is bound. The page's
    // ids are chosen and ordered first, and only its rows are read in full: sorting every match
    // with all its columns cost more than the search itself.
    QString chosen = QStringLiteral("SELECT id FROM entries WHERE 1");
    if (!matchExpression(query.search).isEmpty())
        chosen += QStringLiteral(" AND id IN (SELECT rowid FROM entries_words"
                                 " WHERE entries_words MATCH :match)");
    if (query.kind)
        chosen += QStringLiteral(" AND kind = :kind");
    // The id breaks ties between entries of the same millisecond. After a last row (5000, 7), the
    // entries (5000, 6) and (4999, 9) follow, but (5000, 8) does not, so nothing is repeated or
    // skipped.
    if (query.beforeWhen)
        chosen += QStringLiteral(" AND (created_ms, id) < (:beforeWhen, :beforeId)");
    const QString newestFirst = QStringLiteral(" ORDER BY created_ms DESC, id DESC");
    chosen += newestFirst + QStringLiteral(" LIMIT :limit");
    // The order is stated again outside, because IN only tests membership and does not pass on the
    // order of the inner list.
    return QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM entries WHERE id IN (")
           + chosen + QLatin1Char(')') + newestFirst;
}

// Doubling a quote escapes it inside an FTS5 string. The input say "hi becomes "say"* """hi"*, and
// the space between phrases means AND, so an entry must match both.
QString HistoryDatabase::matchExpression(const QString &search) {
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    QStringList phrases;
    for (QString word : search.split(spaces, Qt::SkipEmptyParts)) {
        word.replace(u'"', QStringLiteral("\"\""));
        phrases.append(QLatin1Char('"') + word + QStringLiteral("\"*"));
    }
    return phrases.join(QLatin1Char(' '));
}
