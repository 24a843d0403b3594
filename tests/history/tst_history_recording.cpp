/*
 * Drives the whole application through its screens and then reads the history file with a separate
 * store to see what was recorded. init() clears the history folder before a new ScriptedApp
 * starts, and cleanup() ends the app before the folder's permissions are put back. Saving may
 * finish after a screen shows its result, so the tests poll kept() until the expected number of
 * entries is there.
 */
#include "app/orvalin_app.h"
#include "enforced_permissions.h"
#include "history/history_store.h"
#include "scripted_app.h"
#include "task_wait.h"
#include "test_main.h"
#include "wav_files.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>

using namespace Qt::StringLiterals;
using Kind = HistoryEntry::Kind;

// Work done through the real screens against a local service lands in the history, stays there
// after a restart, and is left alone when the history is off or cannot be written.
class TestHistoryRecording : public QObject {
    Q_OBJECT

    QTemporaryDir m_files;
    std::unique_ptr<ScriptedApp> m_app;

    // Opens a new store on the default path at each call, so it sees what has reached the file,
    // not what the running app holds in memory. The limit of 100 is far above what a test here
    // records.
    static QList<HistoryEntry> kept() {
        HistoryStore store;
        HistoryQuery query;
        query.limit = 100;
        return waitForTask(store.page(query));
    }
    // Types the text key by key, so it has to consist of Latin-1 characters. It returns once the
    // playback card is shown, which does not yet mean that the entry is saved.
    void speak(const QString &text) {
        QVERIFY(m_app->window->openScreen(u"/tts"_s));
        m_app->control(u"ttsInput"_s)->forceActiveFocus();
        for (const QChar character : text)
            QTest::keyClick(&m_app->view(), character.toLatin1());
        m_app->window->tap(u"generateButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"playbackCard"_s));
    }
    static QString historyFolder() { return QFileInfo(HistoryStore::defaultPath()).path(); }

private slots:
    void init() {
        // Done before the app starts, so that its store cannot open a file left by the test
        // before.
        QDir(historyFolder()).removeRecursively();
        m_app = std::make_unique<ScriptedApp>();
    }
    void cleanup() {
        // The app goes first, while the folder is as the test left it. The permissions then come
        // back so that the next init() can remove the folder; if the folder does not exist, the
        // failed call does no harm.
        m_app.reset();
        QFile::setPermissions(historyFolder(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void everyKindOfWorkIsKeptAndSurvivesARestart() {
        const QString heard = writeToneWav(m_files.filePath(u"heard.wav"_s), 1500);
        QVERIFY(m_app->window->openScreen(u"/stt"_s));
        // The answer is set before the tap, because the tap is what asks the file dialog for a
        // file.
        m_app->dialog->answer = heard;
        m_app->window->tap(u"uploadButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"transcribeButton"_s));
        m_app->window->tap(u"transcribeButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"resultCard"_s));
        QTRY_COMPARE(kept().size(), 1);
        QVERIFY(m_app->window->back());

        speak(u"Kept for later"_s);
        QTRY_COMPARE(kept().size(), 2);
        QVERIFY(m_app->window->back());

        QVERIFY(m_app->window->openScreen(u"/voice-morph"_s));
        m_app->dialog->answer = heard;
        m_app->window->tap(u"uploadButton"_s);
        QTRY_COMPARE(m_app->window->text(u"inputFileName"_s), u"heard.wav"_s);
        m_app->window->tap(u"applyButton"_s);
        QTRY_VERIFY(m_app->window->isShown(u"resultCard"_s));
        QTRY_COMPARE(kept().size(), 3);

        // Read while the app still runs, so the comparison does not depend on what its end leaves
        // in this static value.
        const QString service = ApiService::sttBaseUrl;
        m_app.reset();
        const QList<HistoryEntry> entries = kept();
        QCOMPARE(entries.size(), 3);
        // Entries come newest first, so the order is the reverse of the work done above.
        const HistoryEntry &effect = entries.at(0);
        QCOMPARE(effect.kind, Kind::Effect);
        QCOMPARE(effect.inputPath, heard);
        QVERIFY(!effect.audioPath.isEmpty());
        const HistoryEntry &speech = entries.at(1);
        QCOMPARE(speech.kind, Kind::Synthesis);
        QCOMPARE(speech.text, u"Kept for later"_s);
        // The screen takes the service's first voice.
        QCOMPARE(speech.voice, u"nova"_s);
        QCOMPARE(speech.speed, 1.0);
        QVERIFY(QFile::exists(speech.audioPath));
        const HistoryEntry &transcript = entries.at(2);
        QCOMPARE(transcript.kind, Kind::Transcription);
        QCOMPARE(transcript.text, u"Hello there"_s);
        QCOMPARE(transcript.audioPath, heard);
        // The tone was written 1500 ms long, so this length was taken from the file itself.
        QCOMPARE(transcript.audioLength, std::chrono::milliseconds(1500));
        QCOMPARE(transcript.language, u"en"_s);
        QCOMPARE(transcript.serviceUrl, service);
    }

    void nothingNewIsKeptWhileHistoryIsOff() {
        m_app->settings()->setKeepHistory(false);
        speak(u"Not kept"_s);
        QVERIFY(m_app->window->back());
        m_app->settings()->setKeepHistory(true);
        speak(u"Kept"_s);
        // The second piece of work is stored after the first would have been.
        QTRY_COMPARE(kept().size(), 1);
        // Had the first text been stored, a count of 1 could be met before the second save, so the
        // text is compared as well.
        QCOMPARE(kept().first().text, u"Kept"_s);
    }

    void settingsTurnHistoryOffAndClearItOnlyAfterConfirming() {
        speak(u"Kept until cleared"_s);
        QTRY_COMPARE(kept().size(), 1);
        // Taken now, because the entry that holds the path is gone after clearing.
        const QString wav = kept().first().audioPath;
        QVERIFY(m_app->window->back());
        QVERIFY(m_app->window->openScreen(u"/settings"_s));
        m_app->window->tap(u"keepHistorySwitch"_s);
        QTRY_VERIFY(!m_app->settings()->keepHistory());

        m_app->window->tap(u"clearHistoryRow"_s);
        auto *dialog =
            m_app->window->currentScreen()->findChild<QObject *>(u"clearHistoryDialog"_s);
        QVERIFY(dialog);
        // The dialog is answered only once it is fully open, and the row is tapped again only once
        // it has disappeared.
        QTRY_VERIFY(dialog->property("opened").toBool());
        QMetaObject::invokeMethod(dialog, "reject");
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QCOMPARE(kept().size(), 1);

        m_app->window->tap(u"clearHistoryRow"_s);
        QTRY_VERIFY(dialog->property("opened").toBool());
        QMetaObject::invokeMethod(dialog, "accept");
        QTRY_COMPARE(m_app->snackbarText(), u"History cleared"_s);
        // Checked once, without polling: the message may appear only when the entries are already
        // gone.
        QVERIFY(kept().isEmpty());
        // Clearing removes the entries and leaves the audio they point to.
        QVERIFY(QFile::exists(wav));
    }

    void unwritableHistoryLeavesTheWorkAndSaysSoOnce() {
        // The folder may not exist yet after init(), and a missing folder could not be made
        // read-only.
        QVERIFY(QDir().mkpath(historyFolder()));
        QVERIFY(QFile::setPermissions(historyFolder(), QFile::ReadOwner | QFile::ExeOwner));
        EnforcedPermissions enforced;
        QSignalSpy messages(m_app->window->app(), &OrvalinApp::messageRequested);
        speak(u"Spoken anyway"_s);
        QTRY_COMPARE(messages.count(), 1);
        QVERIFY2(messages.first().first().toString().startsWith(u"Could not save to history: "_s),
                 qPrintable(messages.first().first().toString()));
        // The failed save must not take the finished speech off the screen.
        QVERIFY(m_app->window->isShown(u"playbackCard"_s));
        QVERIFY(!QFile::exists(HistoryStore::defaultPath()));
    }
};

ORVALIN_TEST_MAIN(TestHistoryRecording)
#include "tst_history_recording.moc"
