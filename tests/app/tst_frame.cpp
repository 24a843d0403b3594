/*
 * Runs the application in a window and checks navigation, the lifetime of screens, the theme
 * colour and the message bar. Each test gets a new preference store, may script it, and only then
 * starts the app; the window is destroyed afterwards. Tests steer through the shared router or the
 * app object and read the outcome from the window, waiting where it arrives through the event
 * loop.
 */
#include "app/app_router.h"
#include "app/orvalin_app.h"
#include "app_window.h"
#include "providers/settings_provider.h"
#include "scripted_preference_store.h"
#include "test_main.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QSignalSpy>

// The real frame in a real view, with the host's services but a preference store the test
// controls.
class TestFrame : public QObject {
    Q_OBJECT

    std::shared_ptr<ScriptedPreferenceStore> m_store;
    std::unique_ptr<AppWindow> m_window;

    OrvalinApp *app() { return m_window->app(); }
    int depth() { return m_window->depth(); }
    QQuickItem *currentScreen() { return m_window->currentScreen(); }
    QColor windowColour() { return m_window->frame()->property("color").value<QColor>(); }
    // Kept apart from `init` so that a test can prepare the store before the application reads it.
    void startApp() { m_window = std::make_unique<AppWindow>(m_store); }

private slots:
    void init() { m_store = std::make_shared<ScriptedPreferenceStore>(); }
    void cleanup() { m_window.reset(); }

    void startsOnHomeWithTheDefaultsBeforeTheLoad() {
        // With the opening held back, the stored mode cannot arrive yet, and the defaults can be
        // observed first.
        m_store->holdOpen = true;
        m_store->values.insert(QStringLiteral("themeMode"), 2);
        startApp();
        QCOMPARE(depth(), 1);
        QCOMPARE(app()->settings()->themeMode(), SettingsProvider::ThemeMode::System);
        QCOMPARE(windowColour(), QColor(0xFFF9F9FF));

        // The stored dark mode arrives with the load and the frame follows it.
        m_store->releaseOpen();
        QTRY_COMPARE(windowColour(), QColor(0xFF0F172A));
    }

    void homeAndSettingsNeverCreateTheAudioController() {
        startApp();
        AppRouter::instance().push(QStringLiteral("/settings"));
        QTRY_COMPARE(depth(), 2);
        AppRouter::instance().back();
        QTRY_COMPARE(depth(), 1);
        QVERIFY(!app()->hasAudio());

        // The counterpart of the check above: it shows that the flag does turn true once a screen
        // needs audio.
        AppRouter::instance().push(QStringLiteral("/tts"));
        QTRY_VERIFY(app()->hasAudio());
    }

    void everyOpeningBuildsAFreshScreen() {
        startApp();
        AppRouter::instance().push(QStringLiteral("/stt"));
        QTRY_COMPARE(depth(), 2);
        // The pointer becomes null when the screen is destroyed, so the wait below proves that it
        // is gone and not merely hidden. Only then is the same route opened again.
        QPointer<QQuickItem> first = currentScreen();
        AppRouter::instance().back();
        QTRY_VERIFY(!first);
        AppRouter::instance().push(QStringLiteral("/stt"));
        QTRY_COMPARE(depth(), 2);
        QVERIFY(currentScreen());
    }

    void settingChangesNeverRebuildTheOpenScreen() {
        startApp();
        // The settings are changed only after the store has been opened, and the spy is made later
        // still, so that it counts just the two changes below.
        QTRY_COMPARE(m_store->opens, 1);
        AppRouter::instance().push(QStringLiteral("/settings"));
        QTRY_COMPARE(depth(), 2);
        QPointer<QQuickItem> open = currentScreen();
        QSignalSpy changed(app()->settings(), &SettingsProvider::changed);
        app()->settings()->setThemeMode(SettingsProvider::ThemeMode::Dark);
        app()->settings()->setSttUrl(QStringLiteral("http://127.0.0.1:1"));
        QTRY_COMPARE(changed.count(), 2);
        QTRY_COMPARE(windowColour(), QColor(0xFF0F172A));
        // A rebuilt screen would have another address, and a destroyed one would have left `open`
        // null.
        QCOMPARE(currentScreen(), open.data());
    }

    void showMessageReachesTheSnackbar() {
        startApp();
        app()->showMessage(QStringLiteral("Synthesis failed: boom"));
        auto *snackbar = m_window->item(QStringLiteral("snackbar"));
        QVERIFY(snackbar);
        QTRY_COMPARE(snackbar->property("currentText").toString(),
                     QStringLiteral("Synthesis failed: boom"));
    }
};

ORVALIN_TEST_MAIN(TestFrame)
#include "tst_frame.moc"
