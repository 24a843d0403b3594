#include "history/history_database.h"
#include "history/history_store.h"
#include "history_samples.h"
#include "task_wait.h"
#include "test_main.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using Kind = HistoryEntry::Kind;

// Writes, lists, searches and removes through the store's own thread, on a real file.
class TestHistoryStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    // A fixed moment, so that the order of entries follows from the seconds a test adds to it and
    // not from the clock.
    const QDateTime m_start = QDateTime(QDate(2026, 3, 1), QTime(9, 0));

    // Opens whatever is at m_path at that moment. A second call in the same test therefore reopens
    // the first store's file, and the first one should be destroyed before that.
    std::unique_ptr<HistoryStore>
    storeOn(QList<HistoryMigration> migrations = historyMigrations()) {
        return std::make_unique<HistoryStore>(
            std::make_unique<HistoryDatabase>(m_path, std::move(migrations)));
    }
    static QList<qint64> ids(const QList<HistoryEntry> &entries) {
        QList<qint64> result;
        for (const HistoryEntry &entry : entries)
            result.append(entry.id);
        return result;
    }
    // Leaves every other field of the query at its default, so only the text narrows the result.
    static QList<HistoryEntry> searchFor(HistoryStore &store, const QString &text) {
        HistoryQuery query;
        query.search = text;
        return waitForTask(store.page(query));
    }

private slots:
    void init() {
        // Every test and every row of a table gets a file of its own.
        static int files = 0;
        // The counter is static and raised before use, so the first file is history-1.sqlite and
        // no later test in the process meets an earlier one's entries.
        m_path = m_dir.filePath(QStringLiteral("history-%1.sqlite").arg(++files));
    }

    void entriesOfEveryKindComeBackWithAllTheirFields() {
        const QList<HistoryEntry> written{transcriptionAt(m_start, QStringLiteral("Hello there")),
                                          synthesisAt(m_start.addSecs(1), QStringLiteral("Hi")),
                                          effectAt(m_start.addSecs(2))};
        {
            auto store = storeOn();
            for (const HistoryEntry &entry : written)
                QVERIFY(waitForTask(store->add(entry)) > 0);
        }
        // Read back by a fresh store, as after a restart.
        auto store = storeOn();
        const QList<HistoryEntry> read = waitForTask(store->page({}));
        QCOMPARE(read.size(), 3);
        for (int index = 0; index < 3; ++index) {
            // Pages list the newest entry first while written is oldest first, so they are paired
            // from opposite ends: index 0 is compared with written.at(2), the effect.
            HistoryEntry expected = written.at(2 - index);
            // The store assigns the id when adding, so it is the one field the sample cannot know.
            // Copying it over lets the comparison cover all the others.
            expected.id = read.at(index).id;
            QCOMPARE(read.at(index), expected);
        }
    }

    void fileIsInWriteAheadModeWithItsVersion() {
        auto store = storeOn();
        waitForTask(store->add(effectAt(m_start)));
        // Destroys the store before a second connection looks at the file, so what is read below
        // is what the store left on disk.
        store.reset();
        auto database =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        {
            // The inner block ends the life of the query before the connection is removed. Qt
            // warns about a connection still in use when a query or a database handle outlives it.
            database.setDatabaseName(m_path);
            QVERIFY(database.open());
            QSqlQuery query(database);
            QVERIFY(query.exec(QStringLiteral("PRAGMA journal_mode")) && query.next());
            QCOMPARE(query.value(0).toString(), QStringLiteral("wal"));
            QVERIFY(query.exec(QStringLiteral("PRAGMA user_version")) && query.next());
            // The stored version is the number of migrations applied, so a new migration raises it
            // without a change here.
            QCOMPARE(query.value(0).toInt(), int(historyMigrations().size()));
            database.close();
        }
        // The handle itself also counts as a use of the connection, so it is replaced by an empty
        // one before removeDatabase.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    }

    void pagesFollowEachOtherNewestFirstWithoutGapsOrRepeats() {
        auto store = storeOn();
        // Filled from the front, so it ends up newest first, in the order the pages are expected
        // to have.
        QList<qint64> added;
        // Several entries share a moment, so the pages must continue by id as well.
        for (int index = 0; index < 25; ++index)
            added.prepend(waitForTask(
                store->add(synthesisAt(m_start.addSecs(index / 3), QStringLiteral("line")))));
        QList<qint64> listed;
        HistoryQuery query;
        // 25 entries in pages of 7 give 7, 7, 7 and 4, and the short page ends the loop. Three
        // entries share each second, so the second page ends at index 11 while 10 and 9 have the
        // same time: continuing by time alone would skip or repeat them.
        query.limit = 7;
        for (;;) {
            const QList<HistoryEntry> page = waitForTask(store->page(query));
            listed += ids(page);
            if (page.size() < query.limit)
                break;
            // Time and id must come from the same last entry, as together they mark where the next
            // page begins.
            query.beforeWhen = page.last().when;
            query.beforeId = page.last().id;
        }
        QCOMPARE(listed, added);
    }

    void kindFilterShowsOnlyThatKind() {
        auto store = storeOn();
        // All three entries have the same moment and no text of their own, so only the kind can
        // tell them apart.
        const qint64 transcript = waitForTask(store->add(transcriptionAt(m_start, {})));
        const qint64 speech = waitForTask(store->add(synthesisAt(m_start, {})));
        const qint64 effect = waitForTask(store->add(effectAt(m_start)));
        for (auto [kind, id] :
             {std::pair{Kind::Transcription, transcript}, std::pair{Kind::Synthesis, speech},
              std::pair{Kind::Effect, effect}}) {
            HistoryQuery query;
            query.kind = kind;
            QCOMPARE(ids(waitForTask(store->page(query))), QList<qint64>{id});
        }
    }

    void searchFindsWordsByPrefixIgnoringCase_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QList<int>>("found"); // indexes into the texts below

        QTest::newRow("whole word") << "quarterly" << QList<int>{0};
        QTest::newRow("prefix as typed") << "quart" << QList<int>{0};
        // Each typed word is a prefix on its own: "Rep" finds "report".
        QTest::newRow("other case") << "QUARTERLY Rep" << QList<int>{0};
        QTest::newRow("deep inside a long transcript") << "needle" << QList<int>{1};
        QTest::newRow("spoken text") << "weather" << QList<int>{2};
        // Text 0 has the first word and text 2 the second, but no entry has both.
        QTest::newRow("every word must be there") << "quarterly weather" << QList<int>{};
        // Expected indexes are listed newest first, so 2 stands before 0.
        QTest::newRow("two entries") << "the" << QList<int>{2, 0};
        QTest::newRow("no match") << "zebra" << QList<int>{};
        // A search without any visible character counts as no search, so even the effect, index 3,
        // is listed.
        QTest::newRow("only spaces lists everything") << "   " << QList<int>{3, 2, 1, 0};
    }
    void searchFindsWordsByPrefixIgnoringCase() {
        QFETCH(QString, search);
        QFETCH(QList<int>, found);
        auto store = storeOn();
        // The filler is 21 characters repeated 20000 times, which puts the needle behind 420000
        // characters. An index that took in only the start of a text would miss it.
        QString longText;
        for (int index = 0; index < 20000; ++index)
            longText += QStringLiteral("filler words go here ");
        longText += QStringLiteral("and a needle at its end");
        // A braced list is evaluated from left to right, so positions here match the indexes in
        // the table and the rising seconds.
        const QList<qint64> written{
            waitForTask(store->add(
                transcriptionAt(m_start, QStringLiteral("The Quarterly report, read aloud")))),
            waitForTask(store->add(transcriptionAt(m_start.addSecs(1), longText))),
            waitForTask(store->add(
                synthesisAt(m_start.addSecs(2), QStringLiteral("The weather tomorrow")))),
            waitForTask(store->add(effectAt(m_start.addSecs(3)))),
        };
        QList<qint64> expected;
        for (int index : found)
            expected.append(written.at(index));
        QCOMPARE(ids(searchFor(*store, search)), expected);
    }

    void queryCharactersAreSearchedAsText_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<bool>("findsTheEntry");

        QTest::newRow("double quote") << "\"hello" << true;
        // Punctuation alone holds no word and finds nothing, unlike a search of only spaces, which
        // lists everything.
        QTest::newRow("lone quote") << "\"" << false;
        QTest::newRow("star") << "*" << false;
        QTest::newRow("star after a word") << "hel*" << true;
        QTest::newRow("NEAR") << "NEAR" << true;
        // Read as a full-text operator this would match, since "hello" and "world" stand side by
        // side. Finding nothing shows that it was taken as plain words.
        QTest::newRow("NEAR group") << "NEAR(hello world)" << false;
        QTest::newRow("SQL") << "'); DROP TABLE entries; --" << false;
        QTest::newRow("lone minus") << "-" << false;
        QTest::newRow("minus before a word") << "-hello" << true;
        QTest::newRow("column filter") << "text:hello" << false;
        // As an operator, OR would find the entry through "hello". As text, "zebra" must be
        // present too, and it is not.
        QTest::newRow("OR") << "zebra OR hello" << false;
        QTest::newRow("caret") << "^hello" << true;
    }
    void queryCharactersAreSearchedAsText() {
        QFETCH(QString, search);
        QFETCH(bool, findsTheEntry);
        auto store = storeOn();
        const qint64 id = waitForTask(store->add(
            transcriptionAt(m_start, QStringLiteral("hello world, NEAR the text column"))));
        QList<HistoryEntry> found;
        // A search string that reached the query parser as syntax would surface as a HistoryError.
        // Catching it makes the row fail with the database's own message.
        try {
            found = searchFor(*store, search);
        } catch (const HistoryError &error) {
            QFAIL(error.what());
        }
        QCOMPARE(ids(found), findsTheEntry ? QList<qint64>{id} : QList<qint64>{});
        // The table is still there and whole.
        QCOMPARE(waitForTask(store->page({})).size(), 1);
    }

    void removedEntryComesBackWithUndo() {
        auto store = storeOn();
        QSignalSpy changed(store.get(), &HistoryStore::entriesChanged);
        const qint64 kept = waitForTask(store->add(synthesisAt(m_start, QStringLiteral("keep"))));
        const qint64 gone = waitForTask(
            store->add(transcriptionAt(m_start.addSecs(1), QStringLiteral("unique words"))));
        // The removed entry is handed back complete, and that copy is all restore needs later to
        // undo the removal.
        const std::optional<HistoryEntry> removed = waitForTask(store->remove(gone));
        QVERIFY(removed);
        QCOMPARE(removed->id, gone);
        QCOMPARE(ids(waitForTask(store->page({}))), QList<qint64>{kept});
        QVERIFY(searchFor(*store, QStringLiteral("unique")).isEmpty());

        // Another entry in between must not take the removed one's id.
        const qint64 later = waitForTask(store->add(effectAt(m_start.addSecs(2))));
        // The removed entry had the highest id, which SQLite would give out again in a table that
        // merely continues from the largest id present. Restoring would then collide with the new
        // entry.
        QVERIFY(later != gone);
        waitForTask(store->restore(*removed));
        // The restored entry keeps its id and its time, so it returns between the other two
        // instead of appearing as the newest.
        QCOMPARE(ids(waitForTask(store->page({}))), (QList<qint64>{later, gone, kept}));
        QCOMPARE(ids(searchFor(*store, QStringLiteral("unique"))), QList<qint64>{gone});
        // One signal for each change: three adds, one remove and one restore. Listing and
        // searching send none.
        QCOMPARE(changed.count(), 5);
    }

    void clearRemovesEntriesButNeverAudioFiles() {
        QFile audio(m_dir.filePath(QStringLiteral("spoken.wav")));
        QVERIFY(audio.open(QIODevice::WriteOnly));
        audio.write("RIFF");
        audio.close();
        auto store = storeOn();
        HistoryEntry entry = synthesisAt(m_start, QStringLiteral("words"));
        entry.audioPath = audio.fileName();
        const qint64 id = waitForTask(store->add(entry));
        // Both ways of deleting are tried against the same audio file: this entry is removed
        // singly, the next one goes with clear.
        waitForTask(store->remove(id));
        waitForTask(store->add(entry));
        waitForTask(store->clear());
        QVERIFY(waitForTask(store->page({})).isEmpty());
        QVERIFY(searchFor(*store, QStringLiteral("words")).isEmpty());
        QVERIFY(QFile::exists(audio.fileName()));
    }

    void migrationToANewVersionKeepsEveryEntry() {
        QList<qint64> written;
        {
            // The block closes the store before the database is opened again below with a longer
            // list of migrations.
            auto store = storeOn();
            for (int index = 0; index < 50; ++index)
                written.prepend(waitForTask(store->add(transcriptionAt(
                    m_start.addSecs(index), QStringLiteral("entry %1").arg(index)))));
        }
        QList<HistoryMigration> migrations = historyMigrations();
        migrations.append({
            QStringLiteral("ALTER TABLE entries ADD COLUMN starred INTEGER NOT NULL DEFAULT 0"),
            QStringLiteral("CREATE INDEX entries_starred ON entries (starred, created_ms DESC)"),
        });
        // Used directly, without the store and its thread, so the calls below return their results
        // at once.
        HistoryDatabase database(m_path, migrations);
        // The shipped list has one migration and the test appends a second. Another shipped
        // migration makes this number grow.
        QCOMPARE(database.schemaVersion(), 2);
        HistoryQuery all;
        all.limit = 1000;
        QCOMPARE(ids(database.page(all)), written);
        // Every text starts with "entry", so the number decides. With indexes 0 to 49, only the
        // newest entry has a word beginning with 49.
        all.search = QStringLiteral("entry 49");
        QCOMPARE(ids(database.page(all)), QList<qint64>{written.first()});
    }
};

ORVALIN_TEST_MAIN(TestHistoryStore)
#include "tst_history_store.moc"
