/*
 * Writes entries to the history file, opens the History screen in a scripted window and checks
 * what it shows and does. The order matters: init() removes the old database, keep() stores the
 * entries and closes its store, and only then does openHistory() start the app and wait until the
 * screen has settled. From there tap() and type() act on the window, while titles(), rows() and
 * drawnDayHeadings() read back the result. Most checks poll, because the list is filled and
 * changed after the click or key press that causes it.
 */
#include "app/orvalin_app.h"
#include "history/history_store.h"
#include "history_samples.h"
#include "scripted_app.h"
#include "task_wait.h"
#include "test_main.h"
#include "wav_files.h"

#include <QAbstractItemModel>
#include <QClipboard>
#include <QDir>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <algorithm>

using namespace Qt::StringLiterals;

// The History screen as a user meets it: opened from the home screen's title bar, searched,
// filtered, paged, opened, played and deleted with the mouse and the keyboard.
class TestHistoryScreenView : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    // Empty until openHistory() runs, so the helpers that look at the window may be used only
    // after it.
    std::unique_ptr<ScriptedApp> m_app;
    QString m_wav;

    // Written before the window opens, as by an earlier run.
    void keep(const QList<HistoryEntry> &entries) {
        // The store is local, so it is closed again before the app opens the same file.
        HistoryStore store;
        for (const HistoryEntry &entry : entries)
            waitForTask(store.add(entry));
    }
    void openHistory() {
        m_app = std::make_unique<ScriptedApp>();
        AppWindow::click(m_app->window->item(u"historyButton"_s));
        QTRY_COMPARE(ScriptedApp::location(), u"/history"_s);
        // Two screens deep: home with History on top of it.
        QTRY_VERIFY(m_app->window->depth() == 2);
        // Clicks land where the user sees the controls once the screen has slid in.
        QTRY_COMPARE(m_app->window->currentScreen()->x(), 0.0);
        QTRY_COMPARE(m_app->window->currentScreen()->opacity(), 1.0);
    }
    QQuickItem *screenItem(const QString &name) const {
        // Looks only inside the current screen, so an item of the same name on the screen beneath
        // is not picked up. A missing item ends the whole test run, which spares callers a null
        // check. Where an item may still be on its way, the tests poll AppWindow::findIn instead.
        QQuickItem *item = AppWindow::findIn(m_app->window->currentScreen(), name);
        if (!item)
            qFatal("No item %s on the History screen", qPrintable(name));
        return item;
    }
    QAbstractItemModel *rows() const {
        return screenItem(u"historyList"_s)->property("model").value<QAbstractItemModel *>();
    }
    QStringList titles() const {
        QStringList result;
        QAbstractItemModel *model = rows();
        // The role number is looked up by its name, so the tests do not depend on how the model
        // numbers its roles.
        const int role = model->roleNames().key("title");
        for (int row = 0; row < model->rowCount(); ++row)
            result.append(model->index(row, 0).data(role).toString());
        return result;
    }
    // The day headings the list draws, top to bottom.
    QStringList drawnDayHeadings() const {
        // A list view places its rows and section headings as children of its content item, not of
        // the view itself.
        auto *list = qobject_cast<QQuickItem *>(
            screenItem(u"historyList"_s)->property("contentItem").value<QObject *>());
        QList<QQuickItem *> headings;
        for (QQuickItem *child : list->childItems())
            if (child->objectName() == u"dayHeading"_s && child->isVisible())
                headings.append(child);
        // Children are not listed by their place on screen, so they are put in order by their y
        // position.
        std::ranges::sort(headings, {}, &QQuickItem::y);
        QStringList texts;
        for (const QQuickItem *heading : headings)
            texts.append(heading->property("text").toString());
        return texts;
    }
    // The History screen lists in place rather than in one scrolling column, so its controls
    // are clicked where they are.
    void tap(const QString &name) const { AppWindow::click(screenItem(name)); }
    // Clicks land where the user sees the buttons once the entry's column has made room for
    // the timed lines that appeared in it.
    void waitForTimedLinesLaidOut() const {
        // The two items may have different parents, so their tops are compared in scene
        // coordinates.
        const auto top = [this](const QString &name) {
            return screenItem(name)->mapToScene(QPointF(0, 0)).y();
        };
        QTRY_VERIFY(top(u"copyButton"_s) >= top(u"entryTimedTranscript"_s)
                                                + screenItem(u"entryTimedTranscript"_s)->height());
    }
    void type(const QString &text) {
        // Sends one key click per character to whatever has the focus. Characters outside Latin-1
        // cannot be typed this way.
        for (const QChar character : text)
            QTest::keyClick(&m_app->view(), character.toLatin1());
    }

private slots:
    void init() {
        // The write-ahead log and shared memory files go together with the database: a log left
        // behind could bring old content into the next test or spoil its new file.
        QFile::remove(HistoryStore::defaultPath());
        QFile::remove(HistoryStore::defaultPath() + u"-wal"_s);
        QFile::remove(HistoryStore::defaultPath() + u"-shm"_s);
        m_wav = writeToneWav(m_files.filePath(u"spoken.wav"_s), 500);
    }
    void cleanup() { m_app.reset(); }

    void rowsAreGroupedByDayNewestFirst() {
        const QDateTime now = QDateTime::currentDateTime();
        // Stored oldest first, so the expected order cannot come from the order of writing. The
        // old entry has two lines to show that its title is only the first.
        keep({transcriptionAt(now.addDays(-10), u"An old interview\nsecond line"_s),
              synthesisAt(now.addDays(-1), u"Said yesterday"_s),
              synthesisAt(now, u"Said today"_s)});
        openHistory();
        QTRY_COMPARE(titles(),
                     (QStringList{u"Said today"_s, u"Said yesterday"_s, u"An old interview"_s}));
        QAbstractItemModel *model = rows();
        const int section = model->roleNames().key("section");
        // Days before yesterday are headed by their date in the locale's long format, so the
        // expected text is built the same way.
        const QString tenDaysAgo = QLocale().toString(now.addDays(-10).date(), QLocale::LongFormat);
        QCOMPARE(model->index(0, 0).data(section).toString(), u"Today"_s);
        QCOMPARE(model->index(1, 0).data(section).toString(), u"Yesterday"_s);
        QCOMPARE(model->index(2, 0).data(section).toString(), tenDaysAgo);
        // The model's sections were right above; this checks that the view really draws a heading
        // for each, in the same order.
        QTRY_COMPARE(drawnDayHeadings(), (QStringList{u"Today"_s, u"Yesterday"_s, tenDaysAgo}));
        const int length = model->roleNames().key("lengthText");
        // The sample lasts 61500 ms, which is 61 whole seconds, or one minute and one second.
        QCOMPARE(model->index(2, 0).data(length).toString(), u"1:01"_s);
        const int icon = model->roleNames().key("iconName");
        QCOMPARE(model->index(2, 0).data(icon).toString(), u"mic"_s);
    }

    void searchAndChipsNarrowTheList() {
        const QDateTime now = QDateTime::currentDateTime();
        // One second apart, so that the order of the results is certain.
        keep({transcriptionAt(now.addSecs(-3), u"Meeting notes about budgets"_s),
              synthesisAt(now.addSecs(-2), u"Budget reminder"_s), effectAt(now.addSecs(-1))});
        openHistory();
        QTRY_COMPARE(rows()->rowCount(), 3);

        tap(u"chipEffects"_s);
        QTRY_COMPARE(rows()->rowCount(), 1);
        tap(u"chipAll"_s);
        QTRY_COMPARE(rows()->rowCount(), 3);

        screenItem(u"historySearch"_s)->forceActiveFocus();
        // The start of a word is enough and case does not matter: "budg" finds both "Budget" and
        // "budgets".
        type(u"budg"_s);
        QTRY_COMPARE(titles(),
                     (QStringList{u"Budget reminder"_s, u"Meeting notes about budgets"_s}));
        // The chip narrows the search result further, so the speech entry drops out although its
        // text still matches.
        tap(u"chipTranscripts"_s);
        QTRY_COMPARE(titles(), QStringList{u"Meeting notes about budgets"_s});
        screenItem(u"historySearch"_s)->forceActiveFocus();
        // The cursor is moved to the end so that the next characters follow "budg" and do not
        // split or replace it.
        QTest::keyClick(&m_app->view(), Qt::Key_End);
        type(u" \"*"_s);
        // Query characters are only text: next to a word they find nothing more or less.
        QTRY_COMPARE(titles(), QStringList{u"Meeting notes about budgets"_s});
        // The field now holds budg "* zebra. Every word has to be found, so one that is in no
        // entry empties the list.
        type(u" zebra"_s);
        QTRY_COMPARE(rows()->rowCount(), 0);
        QTRY_VERIFY(screenItem(u"emptyText"_s)->isVisible());
    }

    void theListLoadsMorePagesAsItScrolls() {
        QList<HistoryEntry> many;
        // The 180 entries are a second apart from 1000 seconds ago, so all lie in the past and
        // entry 0 is the oldest.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1000);
        for (int index = 0; index < 180; ++index)
            many.append(synthesisAt(start.addSecs(index), u"entry %1"_s.arg(index)));
        keep(many);
        openHistory();
        QTRY_VERIFY(rows()->rowCount() >= 50);
        // Fewer than all rows at first, or the loop below would have no loading to test.
        QVERIFY(rows()->rowCount() < 180);
        auto *list = screenItem(u"historyList"_s);
        while (rows()->rowCount() < 180) {
            const int before = rows()->rowCount();
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            // Each jump to the end has to bring more rows. If none come, this check fails and
            // leaves the test, so the loop cannot run forever.
            QTRY_VERIFY(rows()->rowCount() > before);
        }
        QTRY_COMPARE(rows()->rowCount(), 180);
        // The oldest entry is last, so the later pages were added in order behind the first.
        QCOMPARE(titles().last(), u"entry 0"_s);
    }

    void openedSpeechPlaysItsFileThroughTheSharedPlayer() {
        HistoryEntry spoken = synthesisAt(QDateTime::currentDateTime(), u"Play me"_s);
        // The sample's own path names no real file, and the screen would then report it missing
        // and offer no playing.
        spoken.audioPath = m_wav;
        keep({spoken});
        openHistory();
        QTRY_COMPARE(rows()->rowCount(), 1);
        auto *list = screenItem(u"historyList"_s);
        list->forceActiveFocus(Qt::TabFocusReason);
        // The only row is already the current one when the list gets the focus, so Return opens it
        // without an arrow key.
        QTest::keyClick(&m_app->view(), Qt::Key_Return);
        QTRY_VERIFY(screenItem(u"entryView"_s)->isVisible());
        QCOMPARE(screenItem(u"entryText"_s)->property("text").toString(), u"Play me"_s);
        QVERIFY(!screenItem(u"fileMissing"_s)->isVisible());
        tap(u"playPauseButton"_s);
        // The scripted player notes its calls as text, which shows both that it was given this
        // entry's file and that it was started.
        QTRY_VERIFY(m_app->player->calls.contains(u"setFile "_s + m_wav));
        QTRY_VERIFY(m_app->player->calls.contains(u"play"_s));
    }

    void entryWhoseFileIsGoneStaysReadableWithPlayDisabled() {
        HistoryEntry gone = transcriptionAt(QDateTime::currentDateTime(), u"Still readable"_s);
        gone.segmentsJson = uR"([{"start":0.5,"end":1.5,"text":"Still readable"}])"_s;
        // This file is never written, which to the screen is the same as one deleted since.
        gone.audioPath = m_files.filePath(u"deleted.wav"_s);
        keep({gone});
        openHistory();
        QTRY_COMPARE(rows()->rowCount(), 1);
        tap(u"historyRow0"_s);
        QTRY_VERIFY(screenItem(u"fileMissing"_s)->isVisible());
        QCOMPARE(screenItem(u"fileMissing"_s)->property("text").toString(), u"File missing"_s);
        // The timed lines may appear later than the entry, and screenItem() would end the run if
        // asked too early.
        QTRY_VERIFY(AppWindow::findIn(m_app->window->currentScreen(), u"segmentText0"_s));
        QCOMPARE(screenItem(u"segmentText0"_s)->property("text").toString(), u"Still readable"_s);
        QVERIFY(!screenItem(u"segmentTime0"_s)->isEnabled());
        QVERIFY(!screenItem(u"playPauseButton"_s)->isEnabled());
        QVERIFY(screenItem(u"exportButton"_s)->isVisible());
        waitForTimedLinesLaidOut();
        tap(u"copyButton"_s);
        QTRY_COMPARE(QGuiApplication::clipboard()->text(), u"Still readable"_s);
        // The click falls on a disabled control, so it must not reach the player.
        tap(u"segmentTime0"_s);
        QVERIFY(!m_app->player->calls.contains(u"play"_s));
    }

    // A kept transcript opens with the speech-to-text screen's timed lines: each plays the
    // transcribed file from its moment, and the transcript exports again with its times.
    void openedTranscriptPlaysFromItsLinesAndExportsAgain() {
        HistoryEntry heard = transcriptionAt(QDateTime::currentDateTime(), u"one two"_s);
        heard.audioPath = m_wav;
        // Both lines end within the 500 ms of the tone file, so each start is a place the player
        // can go to.
        heard.segmentsJson =
            uR"([{"start":0.1,"end":0.2,"text":"one"},{"start":0.3,"end":0.45,"text":"two"}])"_s;
        keep({heard});
        openHistory();
        QTRY_COMPARE(rows()->rowCount(), 1);
        tap(u"historyRow0"_s);
        // Waits for the second line, the last one expected, before anything is read or clicked.
        QTRY_VERIFY(AppWindow::findIn(m_app->window->currentScreen(), u"segmentTime1"_s));
        // The timed lines take the place of the plain text, so the transcript is not shown twice.
        QVERIFY(!screenItem(u"entryText"_s)->isVisible());
        QCOMPARE(screenItem(u"segmentText1"_s)->property("text").toString(), u"two"_s);

        waitForTimedLinesLaidOut();
        tap(u"segmentTime1"_s);
        // The player counts in microseconds: the second line starts at 0.3 s, which makes 300000.
        QTRY_VERIFY(m_app->player->calls.contains(u"seek 300000"_s));
        QVERIFY(m_app->player->calls.contains(u"setFile "_s + m_wav));

        const QString saved = m_files.filePath(u"again.srt"_s);
        // Set before the tap, since the save dialog answers with this name when the export asks
        // for it.
        m_app->saveDialog->typedName = saved;
        tap(u"exportButton"_s);
        QTRY_COMPARE(m_app->saveDialog->requests.size(), 1);
        QTRY_VERIFY(QFile::exists(saved));
        QFile subtitles(saved);
        QVERIFY(subtitles.open(QIODevice::ReadOnly));
        const QByteArray cues = subtitles.readAll();
        // The cue keeps the line's own times: 0.3 s becomes 00:00:00,300 and 0.45 s becomes
        // 00:00:00,450.
        QVERIFY2(cues.contains("00:00:00,300 --> 00:00:00,450\ntwo"), cues.constData());
    }

    void deleteKeyRemovesTheRowAndUndoBringsItBack() {
        const QDateTime now = QDateTime::currentDateTime();
        HistoryEntry spoken = synthesisAt(now, u"Delete me"_s);
        // A real file, so that the test can show the audio outlives its entry.
        spoken.audioPath = m_wav;
        keep({synthesisAt(now.addSecs(-5), u"Keep me"_s), spoken});
        openHistory();
        QTRY_COMPARE(rows()->rowCount(), 2);
        screenItem(u"historyList"_s)->forceActiveFocus(Qt::TabFocusReason);
        // The newer entry is row 0 and current, so the key removes "Delete me".
        QTest::keyClick(&m_app->view(), Qt::Key_Delete);
        QTRY_COMPARE(titles(), QStringList{u"Keep me"_s});
        QTRY_COMPARE(m_app->snackbarText(), u"Entry deleted"_s);
        QTRY_VERIFY(m_app->window->isShown(u"snackbarAction"_s));
        QCOMPARE(m_app->window->text(u"snackbarAction"_s), u"Undo"_s);
        // Only the entry is removed. The audio has to stay, or an undone removal would bring back
        // an entry that cannot play.
        QVERIFY(QFile::exists(m_wav));
        // Gone from the file as well, as a fresh listing shows.
        {
            HistoryStore store;
            QCOMPARE(waitForTask(store.page({})).size(), 1);
        }
        AppWindow::click(m_app->window->item(u"snackbarAction"_s));
        // The entry returns to its place by time, above the older one, and not at the end.
        QTRY_COMPARE(titles(), (QStringList{u"Delete me"_s, u"Keep me"_s}));
        QTRY_VERIFY(!m_app->window->isShown(u"snackbarAction"_s));
        HistoryStore store;
        QCOMPARE(waitForTask(store.page({})).size(), 2);
    }

    // Only the latest removal can be undone: its offer ends the one before, and Ctrl+Z takes it
    // from the keyboard.
    void ctrlZUndoesTheLatestRemovalOnly() {
        const QDateTime now = QDateTime::currentDateTime();
        keep({synthesisAt(now.addSecs(-10), u"Third"_s), synthesisAt(now.addSecs(-5), u"Second"_s),
              synthesisAt(now, u"First"_s)});
        openHistory();
        QTRY_COMPARE(rows()->rowCount(), 3);
        QSignalSpy offers(m_app->window->app(), &OrvalinApp::actionOffered);
        screenItem(u"historyList"_s)->forceActiveFocus(Qt::TabFocusReason);
        QTest::keyClick(&m_app->view(), Qt::Key_Delete);
        QTRY_COMPARE(titles(), (QStringList{u"Second"_s, u"Third"_s}));
        // The first offer must be out before the second removal, so that there is an earlier one
        // to be replaced.
        QTRY_COMPARE(offers.size(), 1);
        QTest::keyClick(&m_app->view(), Qt::Key_Delete);
        QTRY_COMPARE(titles(), QStringList{u"Third"_s});
        // The row that took the removed one's place has the keyboard.
        QCOMPARE(m_app->focused()->objectName(), u"historyRow0"_s);
        QTRY_COMPARE(offers.size(), 2);

        // "First" and then "Second" were removed, so this brings back "Second" alone.
        QTest::keyClick(&m_app->view(), Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(titles(), (QStringList{u"Second"_s, u"Third"_s}));
        QTRY_VERIFY(!m_app->window->isShown(u"snackbarAction"_s));
        HistoryStore store;
        // The file agrees with the list: "Second" and "Third" are kept and "First" stays removed.
        QCOMPARE(waitForTask(store.page({})).size(), 2);
    }

    void rowButtonDeletesThatRow() {
        const QDateTime now = QDateTime::currentDateTime();
        keep({synthesisAt(now.addSecs(-5), u"Second"_s), synthesisAt(now, u"First"_s)});
        openHistory();
        QTRY_COMPARE(rows()->rowCount(), 2);
        // Row 1 is not the current row, so this shows that the button removes its own row and not
        // the selected one.
        tap(u"deleteButton1"_s);
        QTRY_COMPARE(titles(), QStringList{u"First"_s});
    }

    void arrowsMoveAndTabReachesChipsAndList() {
        const QDateTime now = QDateTime::currentDateTime();
        keep({synthesisAt(now.addSecs(-5), u"Lower"_s), synthesisAt(now, u"Upper"_s)});
        openHistory();
        QTRY_COMPARE(rows()->rowCount(), 2);
        auto *list = screenItem(u"historyList"_s);
        screenItem(u"historySearch"_s)->forceActiveFocus(Qt::TabFocusReason);
        QStringList reached;
        // Tabs until the list has the focus, at most six times, so a broken tab order fails
        // instead of looping. The names passed on the way go into the failure message.
        for (int step = 0; step < 6 && !list->hasActiveFocus(); ++step) {
            QTest::keyClick(&m_app->view(), Qt::Key_Tab);
            reached.append(m_app->focused()->objectName());
        }
        QVERIFY2(list->hasActiveFocus(), qPrintable(reached.join(u", "_s)));
        QVERIFY2(reached.contains(u"chipSpeech"_s), qPrintable(reached.join(u", "_s)));
        // Tabbing into the list leaves the first row current, which is where the arrow key starts
        // from.
        QCOMPARE(list->property("currentIndex").toInt(), 0);
        QTest::keyClick(&m_app->view(), Qt::Key_Down);
        QCOMPARE(list->property("currentIndex").toInt(), 1);
        // The keypad's Enter is a different key from Return and has to open a row as well.
        QTest::keyClick(&m_app->view(), Qt::Key_Enter);
        QTRY_COMPARE(screenItem(u"entryText"_s)->property("text").toString(), u"Lower"_s);
        // Escape closes the entry first, then the screen.
        QTest::keyClick(&m_app->view(), Qt::Key_Escape);
        QTRY_VERIFY(!screenItem(u"entryView"_s)->isVisible());
        // A single Escape closes the entry and leaves the user on the History screen.
        QCOMPARE(ScriptedApp::location(), u"/history"_s);
    }
};

ORVALIN_TEST_MAIN(TestHistoryScreenView)
#include "tst_history_screen_view.moc"
