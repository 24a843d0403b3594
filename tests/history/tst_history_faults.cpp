#include "enforced_permissions.h"
#include "file_size_limit.h"
#include "history/history_database.h"
#include "history/history_store.h"
#include "history_samples.h"
#include "random_bytes.h"
#include "task_wait.h"
#include "test_main.h"

#include <QDir>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

// The history file meets damage, a newer version, a full disk, a read-only folder and other
// windows; each with the real file.
class TestHistoryFaults : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QString m_folder;
    QString m_path;
    const QDateTime m_start = QDateTime(QDate(2026, 3, 1), QTime(9, 0));

    // Each call makes a separate store on the same m_path, so calling it again after a reset
    // stands for a restart. Passing a longer migration list makes a file that the default list
    // does not fully know.
    std::unique_ptr<HistoryStore>
    storeOn(QList<HistoryMigration> migrations = historyMigrations()) {
        return std::make_unique<HistoryStore>(
            std::make_unique<HistoryDatabase>(m_path, std::move(migrations)));
    }
    // A file that cannot be opened gives the same empty result as an empty file.
    QByteArray contents(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    void write(const QString &path, const QByteArray &bytes) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Lists the files in the test's folder that carry the damaged suffix, by name, without their
    // folder.
    QStringList setAside() {
        return QDir(m_folder).entryList({QStringLiteral("history.sqlite.damaged-*")}, QDir::Files,
                                        QDir::Name);
    }
    // A history with enough entries to span many pages, closed so that all of it is in the file.
    void fillHistory() {
        // The texts alone come to 73800 characters: 17 to 19 characters, repeated 20 times, over
        // 200 entries. That is what carries the file past the 64 KiB the damage test asks for.
        auto store = storeOn();
        for (int index = 0; index < 200; ++index)
            waitForTask(store->add(
                transcriptionAt(m_start.addSecs(index),
                                QStringLiteral("words of entry %1 ").arg(index).repeated(20))));
    }
    // One migration more than the current list, so a file made with it is one step ahead of a
    // store from plain storeOn().
    static QList<HistoryMigration> withFutureVersion() {
        QList<HistoryMigration> migrations = historyMigrations();
        migrations.append({QStringLiteral("CREATE TABLE tags (name TEXT)")});
        return migrations;
    }

private slots:
    void init() {
        // The data tag is part of the name because the rows of one data-driven test share its
        // function name and would otherwise meet each other's files. Tests without rows have no
        // tag and add nothing.
        m_folder =
            m_root.filePath(QString::fromLatin1(QTest::currentTestFunction())
                            + QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_'));
        QVERIFY(QDir().mkpath(m_folder));
        m_path = m_folder + QStringLiteral("/history.sqlite");
    }

    void damagedFileIsSetAsideAndANewHistoryStarted_data() {
        QTest::addColumn<QString>("damage");
        QTest::newRow("random bytes") << "random";
        QTest::newRow("truncated") << "truncated";
        QTest::newRow("pages overwritten") << "overwritten";
    }
    void damagedFileIsSetAsideAndANewHistoryStarted() {
        QFETCH(QString, damage);
        QByteArray damaged;
        if (damage == QLatin1String("random")) {
            damaged = randomBytes(64 * 1024, 7);
        } else {
            fillHistory();
            damaged = contents(m_path);
            QVERIFY(damaged.size() > 64 * 1024);
            // Truncation keeps the first half. Overwriting keeps the length and the first 8192
            // bytes, so the SQLite header still reads well and the damage begins only behind it,
            // up to byte 24576.
            if (damage == QLatin1String("truncated"))
                damaged.truncate(damaged.size() / 2);
            else
                damaged.replace(8192, 16384, randomBytes(16384, 11));
        }
        write(m_path, damaged);

        auto store = storeOn();
        // Attached before the first request, so that a notice raised while the file is opened is
        // counted.
        QSignalSpy notices(store.get(), &HistoryStore::notice);
        QVERIFY(waitForTask(store->page({})).isEmpty());
        const qint64 id = waitForTask(store->add(effectAt(m_start)));
        QCOMPARE(waitForTask(store->page({})).size(), 1);
        QCOMPARE(waitForTask(store->page({})).first().id, id);
        // One notice in all, although several requests have followed the opening.
        QCOMPARE(notices.count(), 1);
        QVERIFY(notices.first().first().toString().contains(QStringLiteral("damaged")));

        const QStringList moved = setAside();
        QCOMPARE(moved.size(), 1);
        // The damaged bytes must survive unchanged under the new name, so that nothing in them is
        // lost for good.
        QCOMPARE(contents(m_folder + u'/' + moved.first()), damaged);

        // The next start finds a sound file and says nothing.
        store.reset();
        auto restarted = storeOn();
        QSignalSpy laterNotices(restarted.get(), &HistoryStore::notice);
        QCOMPARE(waitForTask(restarted->page({})).size(), 1);
        QCOMPARE(laterNotices.count(), 0);
        QCOMPARE(setAside().size(), 1);
    }

    void newerFileIsReadButNeverWritten() {
        {
            // The block closes this store before the file's bytes are taken, so they are the
            // settled state to compare with.
            auto future = storeOn(withFutureVersion());
            waitForTask(future->add(synthesisAt(m_start, QStringLiteral("from the future"))));
        }
        const QByteArray before = contents(m_path);

        auto store = storeOn();
        QCOMPARE(waitForTask(store->page({})).size(), 1);
        // Asked only after a page has come back, by which time the file has been opened and its
        // version is known.
        QVERIFY(store->readOnly());
        QVERIFY_THROWS_EXCEPTION(HistoryError, waitForTask(store->add(effectAt(m_start))));
        QVERIFY_THROWS_EXCEPTION(HistoryError, waitForTask(store->clear()));
        // Closing comes before the comparison, so a write made on closing would be noticed too.
        store.reset();
        QCOMPARE(contents(m_path), before);
        QVERIFY(setAside().isEmpty());
    }

    void newerFileIsSetAsideOnceTheUserAgrees() {
        {
            auto future = storeOn(withFutureVersion());
            waitForTask(future->add(synthesisAt(m_start, QStringLiteral("from the future"))));
        }
        const QByteArray before = contents(m_path);
        auto store = storeOn();
        // Opening is finished before the spy is attached, so the single state change counted below
        // belongs to setting the file aside.
        waitForTask(store->open());
        QSignalSpy state(store.get(), &HistoryStore::stateChanged);
        waitForTask(store->setAsideNewerHistory());
        QCOMPARE(state.count(), 1);
        QVERIFY(!store->readOnly());
        QVERIFY(waitForTask(store->page({})).isEmpty());
        waitForTask(store->add(effectAt(m_start)));
        QCOMPARE(setAside().size(), 1);
        QCOMPARE(contents(m_folder + u'/' + setAside().first()), before);
    }

    void fullDiskLeavesTheEntryUnsavedAndTheHistoryUsable() {
        auto store = storeOn();
        waitForTask(store->add(effectAt(m_start)));
        // A write may land in the database or in its write-ahead log, so the limit is taken from
        // the larger of the two. The 4096 bytes left over are far too few for the 900000
        // characters (18 times 50000) added below.
        const qint64 largest =
            std::max(QFileInfo(m_path).size(), QFileInfo(m_path + QStringLiteral("-wal")).size());
        {
            // The limit lives in this inner block, because the add after it has to succeed on the
            // same store.
            FileSizeLimit limit(rlim_t(largest + 4096));
            try {
                waitForTask(store->add(transcriptionAt(
                    m_start, QStringLiteral("a long transcript ").repeated(50000))));
                QFAIL("the entry was saved past the disk's end");
            } catch (const HistoryError &error) {
                QVERIFY2(!QByteArray(error.what()).isEmpty(), "the reason must be given");
            }
        }
        QCOMPARE(waitForTask(store->page({})).size(), 1);
        waitForTask(store->add(effectAt(m_start.addSecs(1))));
        QCOMPARE(waitForTask(store->page({})).size(), 2);
    }

    void readOnlyFolderSavesNothingUntilItCanWrite() {
        // Read and execute let the owner list and enter the folder, but not create the database in
        // it.
        QVERIFY(QFile::setPermissions(m_folder, QFile::ReadOwner | QFile::ExeOwner));
        {
            EnforcedPermissions enforced;
            // The store's thread is started here, so it meets the folder's mode too.
            auto store = storeOn();
            QVERIFY_THROWS_EXCEPTION(HistoryError, waitForTask(store->add(effectAt(m_start))));
            QVERIFY(!QFile::exists(m_path));
        }
        // Write permission is given back for the second half of the test, and so that the
        // temporary folder can be removed at the end.
        QVERIFY(QFile::setPermissions(m_folder,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        auto store = storeOn();
        waitForTask(store->add(effectAt(m_start)));
        QCOMPARE(waitForTask(store->page({})).size(), 1);
    }

    // The other window is still setting up the new file when this one opens it.
    void aNewHistoryOpenedByAnotherWindowIsWaitedFor() {
        const QString holder = QStringLiteral("other window");
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), holder);
            other.setDatabaseName(m_path);
            QVERIFY(other.open());
            QVERIFY(QSqlQuery(other).exec(QStringLiteral("BEGIN IMMEDIATE")));
            QTimer::singleShot(300, [other]() mutable {
                QSqlQuery(other).exec(QStringLiteral("COMMIT"));
                other.close();
            });
        }
        auto store = storeOn();
        waitForTask(store->add(effectAt(m_start)));
        QCOMPARE(waitForTask(store->page({})).size(), 1);
        QSqlDatabase::removeDatabase(holder);
    }

    void twoWindowsWriteAtOnceAndNothingIsLost() {
        constexpr int each = 150;
        QProcess other;
        other.setProcessChannelMode(QProcess::SeparateChannels);
        other.start(QStringLiteral(HISTORY_WRITER),
                    {m_path, QString::number(each), QStringLiteral("other")});
        QVERIFY(other.waitForStarted());
        auto store = storeOn();
        for (int index = 0; index < each; ++index) {
            waitForTask(store->add(
                synthesisAt(QDateTime::currentDateTime(), QStringLiteral("mine %1").arg(index))));
            waitForTask(store->page({}));
        }
        // The waits above run the event loop, where the other window may already have finished.
        QVERIFY(other.state() == QProcess::NotRunning || other.waitForFinished(120000));
        QCOMPARE(other.exitStatus(), QProcess::NormalExit);
        const QByteArray errors = other.readAllStandardError();
        QVERIFY2(other.exitCode() == 0, errors.constData());

        HistoryQuery query;
        query.limit = 10 * each;
        query.search = QStringLiteral("mine");
        QCOMPARE(waitForTask(store->page(query)).size(), each);
        query.search = QStringLiteral("other");
        QCOMPARE(waitForTask(store->page(query)).size(), each);
    }
};

ORVALIN_TEST_MAIN(TestHistoryFaults)
#include "tst_history_faults.moc"
