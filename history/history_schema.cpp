/*
 * Supplies the SQL steps that HistoryDatabase::migrate() runs in order inside one transaction. The
 * first step creates the entries table, two indexes in the order pages are listed, and a full-text
 * index that triggers keep equal to the entries' text, so code that writes entries need not touch
 * the index.
 */
#include "history/history_schema.h"

// The position in the list is the schema version, so a later change belongs in a new step at the
// end: files that have already run a step never run it again. Each string holds a single
// statement, as the SQLite driver requires.
QList<HistoryMigration> historyMigrations() {
    // An FTS5 index with external content cannot look up what a changed row used to say, so the
    // triggers pass old.text with the 'delete' command; any other text would leave stale words
    // behind. The prefix option indexes beginnings of one to three characters, which speeds up the
    // prefix searches made by matchExpression().
    return {
        // 1: the entries of all three kinds, listed newest first, and their words for search.
        // An undone delete puts an entry back under its id, so ids are never reused.
        {
            QStringLiteral("CREATE TABLE entries ("
                           " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                           " kind INTEGER NOT NULL CHECK (kind IN (1, 2, 3)),"
                           " created_ms INTEGER NOT NULL,"
                           " text TEXT NOT NULL DEFAULT '',"
                           " audio_path TEXT NOT NULL DEFAULT '',"
                           " audio_length_ms INTEGER NOT NULL DEFAULT 0,"
                           " language TEXT NOT NULL DEFAULT '',"
                           " service_url TEXT NOT NULL DEFAULT '',"
                           " segments TEXT NOT NULL DEFAULT '',"
                           " voice TEXT NOT NULL DEFAULT '',"
                           " speed REAL NOT NULL DEFAULT 1,"
                           " input_path TEXT NOT NULL DEFAULT '',"
                           " effect_id TEXT NOT NULL DEFAULT '')"),
            QStringLiteral("CREATE INDEX entries_newest ON entries (created_ms DESC, id DESC)"),
            QStringLiteral(
                "CREATE INDEX entries_kind_newest ON entries (kind, created_ms DESC, id DESC)"),
            // The words live only in the index; the text stays in entries.
            QStringLiteral("CREATE VIRTUAL TABLE entries_words USING fts5(text, content='entries',"
                           " content_rowid='id', prefix='1 2 3')"),
            QStringLiteral("CREATE TRIGGER entries_words_insert AFTER INSERT ON entries BEGIN"
                           " INSERT INTO entries_words (rowid, text) VALUES (new.id, new.text);"
                           " END"),
            QStringLiteral("CREATE TRIGGER entries_words_delete AFTER DELETE ON entries BEGIN"
                           " INSERT INTO entries_words (entries_words, rowid, text)"
                           " VALUES ('delete', old.id, old.text);"
                           " END"),
            QStringLiteral("CREATE TRIGGER entries_words_update AFTER UPDATE OF text ON entries"
                           " BEGIN"
                           " INSERT INTO entries_words (entries_words, rowid, text)"
                           " VALUES ('delete', old.id, old.text);"
                           " INSERT INTO entries_words (rowid, text) VALUES (new.id, new.text);"
                           " END"),
        },
    };
}
