/*
 * Drives SettingsProvider against two kinds of store: a real settings file in a temporary
 * directory, and a scripted store that a test can slow down or make fail. Each test hands the
 * provider a function that returns the store, then loads with init(), calls setters, or does both.
 * The results are read from the getters, from the static URLs in ApiService and from the number of
 * changed signals. Those URLs and the file outlive a single test, so both are reset before each
 * one. A setter's signal comes on a later turn of the event loop, so the tests wait for it instead
 * of reading the count at once.
 */
#include "host/plugins/preference_store_plugin.h"
#include "logged_messages.h"
#include "providers/settings_provider.h"
#include "scripted_preference_store.h"
#include "services/api_service.h"
#include "test_main.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

using ThemeMode = SettingsProvider::ThemeMode;

class TestSettingsProvider : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // Assigned afresh before each test, because the failed write test points it at a path that
    // cannot be created.
    QString m_file;

    // The store is made here, and the function hands out that same one on each call. A second call
    // to this helper gives a separate store on the same path, which is how a test plays the next
    // run of the program.
    std::unique_ptr<SettingsProvider> providerOnFile() {
        auto store = std::make_shared<IniPreferenceStore>(m_file);
        return std::make_unique<SettingsProvider>([store] { return store; });
    }
    // Replaces whatever the file held. The file is closed when the function returns, so a provider
    // made afterwards reads the complete contents. A failed QVERIFY leaves only this helper: the
    // test is marked as failed but its next lines still run.
    void writeFile(const QByteArray &contents) {
        QFile file(m_file);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    // A missing file reads as empty bytes, just like an empty one. Tests that care about the
    // difference ask QFile::exists() instead.
    QByteArray fileContents() {
        QFile file(m_file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Puts markers into the process-wide URLs. If a marker is still there afterwards, the load did
    // not reach the client; a default URL left by an earlier test could not show that.
    static void poisonClientUrls() {
        ApiService::sttBaseUrl = QStringLiteral("untouched-stt");
        ApiService::ttsBaseUrl = QStringLiteral("untouched-tts");
    }

private slots:
    // Runs before each test function and each data row. The directory lives as long as the test
    // object, so without the removal a test would load what the one before it stored.
    void init() {
        m_file = m_dir.filePath(QStringLiteral("Orvalin.conf"));
        QFile::remove(m_file);
        poisonClientUrls();
    }

    void constructionKeepsDefaultsAndAnnouncesNothing() {
        auto settings = providerOnFile();
        QSignalSpy changed(settings.get(), &SettingsProvider::changed);
        QCOMPARE(settings->themeMode(), ThemeMode::System);
        QCOMPARE(settings->sttUrl(), SettingsProvider::defaultSttUrl());
        QCOMPARE(settings->ttsUrl(), SettingsProvider::defaultTtsUrl());
        QCOMPARE(settings->language(), QStringLiteral("en"));
        QCOMPARE(settings->ttsVoice(), QStringLiteral("default"));
        QCOMPARE(settings->ttsSpeed(), 1.0);
        QVERIFY(settings->keepHistory());
        // A signal that the constructor had queued would be delivered here. Without this turn the
        // zero below would say nothing about deferred work.
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
    }

    // A missing file counts as a successful load: the defaults replace the markers in the client
    // and one signal is sent, unlike a failed load, which sends none.
    void firstRunLoadsDefaultsIntoTheClientAndAnnouncesOnce() {
        auto settings = providerOnFile();
        QSignalSpy changed(settings.get(), &SettingsProvider::changed);
        QCoro::waitFor(settings->init());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings->sttUrl(), SettingsProvider::defaultSttUrl());
        QCOMPARE(ApiService::sttBaseUrl, SettingsProvider::defaultSttUrl());
        QCOMPARE(ApiService::ttsBaseUrl, SettingsProvider::defaultTtsUrl());
        QVERIFY2(!QFile::exists(m_file), "loading must never write defaults");
    }

    void storedValuesAreLoaded() {
        // Each value differs from its default, so a key that was skipped would show up below. The
        // empty sttUrl must stay empty and not turn back into the default URL, and keepHistory=0
        // must read as false.
        writeFile("[General]\nthemeMode=2\nsttUrl=\nttsUrl=http://tts.example:8080/base\n"
                  "language=de\nttsVoice=nova\nttsSpeed=1.25\nkeepHistory=0\n");
        auto settings = providerOnFile();
        QSignalSpy changed(settings.get(), &SettingsProvider::changed);
        QCoro::waitFor(settings->init());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(settings->themeMode(), ThemeMode::Dark);
        QCOMPARE(settings->sttUrl(), QString());
        QCOMPARE(settings->ttsUrl(), QStringLiteral("http://tts.example:8080/base"));
        QCOMPARE(settings->language(), QStringLiteral("de"));
        QCOMPARE(settings->ttsVoice(), QStringLiteral("nova"));
        QCOMPARE(settings->ttsSpeed(), 1.25);
        QVERIFY(!settings->keepHistory());
        // A cleared URL is a value like any other: the client gets the empty text.
        QCOMPARE(ApiService::sttBaseUrl, QString());
        QCOMPARE(ApiService::ttsBaseUrl, QStringLiteral("http://tts.example:8080/base"));
    }

    void unusableStoredValuesKeepAllDefaults_data() {
        QTest::addColumn<QByteArray>("contents");
        // Both theme rows carry a usable language=fr next to the bad index. The test still expects
        // "en", so one index out of range discards the whole load and not just its own key.
        QTest::newRow("theme mode 3") << QByteArray("[General]\nthemeMode=3\nlanguage=fr\n");
        QTest::newRow("theme mode -1") << QByteArray("[General]\nthemeMode=-1\nlanguage=fr\n");
        QTest::newRow("not an INI file") << QByteArray("[General\n\x01\x02=\xff[[\n");
    }
    void unusableStoredValuesKeepAllDefaults() {
        QFETCH(QByteArray, contents);
        writeFile(contents);
        auto settings = providerOnFile();
        QSignalSpy changed(settings.get(), &SettingsProvider::changed);
        // Has to be registered before the load, since the warning is logged during it. QTest also
        // fails the test if the expected message does not arrive.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Loading the settings failed")));
        QCoro::waitFor(settings->init());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(settings->themeMode(), ThemeMode::System);
        QCOMPARE(settings->language(), QStringLiteral("en"));
        // The marker shows that a failed load leaves the client's URL alone, and the byte
        // comparison shows that the unusable file is not rewritten.
        QCOMPARE(ApiService::sttBaseUrl, QStringLiteral("untouched-stt"));
        QCOMPARE(fileContents(), contents);
    }

    // A failed load must not block later writes. The load sends no signal, so the single one
    // counted comes from the setter, which replaces the 7 with 1, the index of Light.
    void choosingAThemeOverwritesABadStoredIndex() {
        writeFile("[General]\nthemeMode=7\n");
        auto settings = providerOnFile();
        QSignalSpy changed(settings.get(), &SettingsProvider::changed);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Loading the settings failed")));
        QCoro::waitFor(settings->init());
        settings->setThemeMode(ThemeMode::Light);
        QTRY_COMPARE(changed.count(), 1);
        // Reads through a separate QSettings object on the same path, so the check does not rely
        // on what the provider remembers.
        QCOMPARE(
            QSettings(m_file, QSettings::NativeFormat).value(QStringLiteral("themeMode")).toInt(),
            1);
    }

    // Text where a number belongs is treated differently from a number out of range. Here "dark"
    // and "fast" fall back to their defaults and the load goes on, so language=ja is still taken;
    // themeMode=7 would have failed the load as a whole.
    void valuesOfAnotherTypeCountAsAbsent() {
        writeFile("[General]\nthemeMode=dark\nttsSpeed=fast\nlanguage=ja\n");
        auto settings = providerOnFile();
        QCoro::waitFor(settings->init());
        QCOMPARE(settings->themeMode(), ThemeMode::System);
        QCOMPARE(settings->ttsSpeed(), 1.0);
        QCOMPARE(settings->language(), QStringLiteral("ja"));
    }

    void settersChangeAtOnceAndAnnounceAfterTheWrite() {
        auto settings = providerOnFile();
        QCoro::waitFor(settings->init());
        QSignalSpy changed(settings.get(), &SettingsProvider::changed);
        QString storedWhenAnnounced;
        // The slot reads the stored value at the moment of the signal. If the signal came before
        // the write, the text would be empty, which a check made after the wait could not reveal.
        connect(settings.get(), &SettingsProvider::changed, this, [&] {
            storedWhenAnnounced = QSettings(m_file, QSettings::NativeFormat)
                                      .value(QStringLiteral("sttUrl"))
                                      .toString();
        });

        // No event loop turn lies between the setter and the three checks below. The getter and
        // the client's URL therefore have to change inside the call, while the signal has to wait.
        settings->setSttUrl(QStringLiteral("http://127.0.0.1:1234/"));
        QCOMPARE(settings->sttUrl(), QStringLiteral("http://127.0.0.1:1234/"));
        QCOMPARE(ApiService::sttBaseUrl, QStringLiteral("http://127.0.0.1:1234/"));
        QCOMPARE(changed.count(), 0);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(storedWhenAnnounced, QStringLiteral("http://127.0.0.1:1234/"));
    }

    void everySetterPersistsForTheNextRun() {
        {
            auto settings = providerOnFile();
            QCoro::waitFor(settings->init());
            QSignalSpy changed(settings.get(), &SettingsProvider::changed);
            settings->setThemeMode(ThemeMode::Dark);
            settings->setSttUrl(QStringLiteral("a"));
            settings->setTtsUrl(QStringLiteral("b"));
            settings->setLanguage(QStringLiteral("ur"));
            settings->setTtsSpeed(1.25);
            settings->setKeepHistory(false);
            // Six setters give six signals. Waiting for all of them means each write is done
            // before the block ends and destroys the provider.
            QTRY_COMPARE(changed.count(), 6);
        }
        auto nextRun = providerOnFile();
        QCoro::waitFor(nextRun->init());
        QCOMPARE(nextRun->themeMode(), ThemeMode::Dark);
        QCOMPARE(nextRun->sttUrl(), QStringLiteral("a"));
        QCOMPARE(nextRun->ttsUrl(), QStringLiteral("b"));
        QCOMPARE(nextRun->language(), QStringLiteral("ur"));
        QCOMPARE(nextRun->ttsSpeed(), 1.25);
        // The first run did not set the voice, so its key has to fall back to the default although
        // the file holds other keys.
        QCOMPARE(nextRun->ttsVoice(), QStringLiteral("default"));
        QVERIFY(!nextRun->keepHistory());
    }

    // No init() is called, so the first setter has to get the store opened by itself. Three quick
    // changes must give three writes and three signals, not one merged write, and in call order,
    // so that "abc" is what remains.
    void aBurstWritesEveryValueAndKeepsTheLast() {
        auto store = std::make_shared<ScriptedPreferenceStore>();
        SettingsProvider settings([store] { return store; });
        QSignalSpy changed(&settings, &SettingsProvider::changed);
        for (const char *text : {"a", "ab", "abc"})
            settings.setTtsUrl(QString::fromLatin1(text));
        QTRY_COMPARE(changed.count(), 3);
        QCOMPARE(store->completedWrites, 3);
        QCOMPARE(store->values.value(QStringLiteral("ttsUrl")).toString(), QStringLiteral("abc"));
    }

    void settingTheSameValueStillWritesAndAnnounces() {
        auto store = std::make_shared<ScriptedPreferenceStore>();
        SettingsProvider settings([store] { return store; });
        QSignalSpy changed(&settings, &SettingsProvider::changed);
        // "en" is already the default, so nothing changes in value. The setter must not compare
        // and skip: callers can count on one signal for each successful call.
        settings.setLanguage(QStringLiteral("en"));
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(store->completedWrites, 1);
    }

    void aSlowStoreShowsDefaultsUntilTheLoadEnds() {
        auto store = std::make_shared<ScriptedPreferenceStore>();
        store->values.insert(QStringLiteral("themeMode"), 2);
        store->values.insert(QStringLiteral("sttUrl"), QStringLiteral("http://stored"));
        // Must be set before init(), so that the open is already held back when it begins.
        store->holdOpen = true;
        SettingsProvider settings([store] { return store; });
        QSignalSpy changed(&settings, &SettingsProvider::changed);
        // The task is kept and not waited for. QCoro::waitFor() would block here, because the open
        // ends only when this same function calls releaseOpen().
        auto load = settings.init();
        QTRY_COMPARE(store->opens, 1);
        QCOMPARE(settings.themeMode(), ThemeMode::System);
        QCOMPARE(ApiService::sttBaseUrl, QStringLiteral("untouched-stt"));
        QCOMPARE(changed.count(), 0);
        store->releaseOpen();
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(settings.themeMode(), ThemeMode::Dark);
        QCOMPARE(ApiService::sttBaseUrl, QStringLiteral("http://stored"));
    }

    void aFailedOpenIsRetriedByTheNextSetter() {
        auto store = std::make_shared<ScriptedPreferenceStore>();
        // The first open fails and the next one works. The two opens counted at the end are the
        // failed one from init() and the new one from setTtsSpeed(), so a failure must not be
        // remembered as final.
        store->failingOpens = 1;
        SettingsProvider settings([store] { return store; });
        QSignalSpy changed(&settings, &SettingsProvider::changed);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Loading the settings failed")));
        QCoro::waitFor(settings.init());
        QCOMPARE(changed.count(), 0);
        QCOMPARE(ApiService::ttsBaseUrl, QStringLiteral("untouched-tts"));
        settings.setTtsSpeed(2.0);
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(store->opens, 2);
    }

    void aFailedWriteKeepsTheValueAndAnnouncesNothing() {
        // A config "directory" that is a plain file cannot be written, whoever runs the test.
        const QString blocker = m_dir.filePath(QStringLiteral("not-a-directory"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // The path now runs through a plain file, as in not-a-directory/Orvalin.conf, so the
        // settings file cannot be created.
        m_file = blocker + u"/Orvalin.conf";
        auto settings = providerOnFile();
        QCoro::waitFor(settings->init());
        QSignalSpy changed(settings.get(), &SettingsProvider::changed);
        const QRegularExpression failure(QStringLiteral("Storing .*ttsUrl.* failed"));
        QTest::ignoreMessage(QtWarningMsg, failure);
        // Has to exist before the setter runs, to catch its warning. A failed write sends no
        // signal, so the log is what tells the test that the write has ended; without that wait, a
        // count of zero could just mean it was still under way.
        const LoggedMessages logged;
        settings->setTtsUrl(QStringLiteral("http://kept"));
        QTRY_VERIFY(logged.contains(failure));
        QCOMPARE(changed.count(), 0);
        QCOMPARE(settings->ttsUrl(), QStringLiteral("http://kept"));
        QCOMPARE(ApiService::ttsBaseUrl, QStringLiteral("http://kept"));
    }

    // The provider goes away while its store is still opening (the window closed during start-up).
    // Whatever finishes afterwards must touch neither the provider nor a store it freed.
    void destroyedDuringTheFirstOpen_data() {
        // The two flags are crossed: whether the test also holds the store, and whether a load or
        // a setter started the open.
        QTest::addColumn<bool>("storeHeldElsewhere");
        QTest::addColumn<bool>("byLoad");
        QTest::newRow("file store only the provider holds, load") << false << true;
        QTest::newRow("file store only the provider holds, setter") << false << false;
        QTest::newRow("store held elsewhere, load") << true << true;
        QTest::newRow("store held elsewhere, setter") << true << false;
    }
    void destroyedDuringTheFirstOpen() {
        QFETCH(bool, storeHeldElsewhere);
        QFETCH(bool, byLoad);
        // Made in all rows but handed out only when storeHeldElsewhere is true. In the file rows
        // it stays idle, so releasing it and counting its writes does no harm there.
        auto heldStore = std::make_shared<ScriptedPreferenceStore>();
        heldStore->holdOpen = true;
        const QString file = m_file;
        auto settings = std::make_unique<SettingsProvider>(
            [storeHeldElsewhere, heldStore, file]() -> std::shared_ptr<PreferenceStore> {
                if (storeHeldElsewhere)
                    return heldStore;
                // Made on request and with no second reference kept in the test, so the provider's
                // side alone decides how long this store lives.
                return std::make_shared<IniPreferenceStore>(file);
            });
        const QRegularExpression failure(QStringLiteral("failed"));
        QTest::ignoreMessage(QtWarningMsg, failure);
        const LoggedMessages logged;
        if (byLoad)
            settings->init();
        else
            settings->setLanguage(QStringLiteral("fr"));
        // The store is reached on the next turn and starts opening there.
        if (storeHeldElsewhere)
            QTRY_COMPARE(heldStore->opens, 1);
        else
            QCoreApplication::processEvents();
        settings.reset();
        // Comes after the reset on purpose: the held open may finish only once the provider is
        // gone.
        heldStore->releaseOpen();
        // The operation the provider left behind has ended, as its failure says.
        QTRY_VERIFY(logged.contains(failure));
        QCOMPARE(heldStore->completedWrites, 0);
        QVERIFY(!QFile::exists(m_file));
    }

    void aFailedWriteInAScriptedStoreIsLogged() {
        auto store = std::make_shared<ScriptedPreferenceStore>();
        store->failWrites = true;
        SettingsProvider settings([store] { return store; });
        QSignalSpy changed(&settings, &SettingsProvider::changed);
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("Storing .*ttsSpeed.* failed")));
        settings.setTtsSpeed(0.5);
        // The scripted store counts a failed write as completed too, so 1 means the attempt has
        // ended. The extra event loop turn then gives a wrongly sent signal the chance to arrive
        // before the count is read.
        QTRY_COMPARE(store->completedWrites, 1);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 0);
        QCOMPARE(settings.ttsSpeed(), 0.5);
    }
};

ORVALIN_TEST_MAIN(TestSettingsProvider)
#include "tst_settings_provider.moc"
