/*
 * Checks how the router maps paths to screens and when it asks for a push or a step back. The
 * tests share one router instance, so each must leave it at home for the next. Signal spies stand
 * where a window would listen, which lets requests be counted without showing a screen.
 */
#include "app/app_router.h"
#include "test_main.h"

#include <QSignalSpy>

class TestAppRouter : public QObject {
    Q_OBJECT
    AppRouter &router = AppRouter::instance();

private slots:
    // A test that ends at home is unaffected, since going back from there does nothing.
    void cleanup() { router.back(); }

    void everyRouteHasAScreen_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("view");
        QTest::newRow("home") << "/"
                              << "HomeScreenView.qml";
        QTest::newRow("stt") << "/stt"
                             << "SttScreenView.qml";
        QTest::newRow("tts") << "/tts"
                             << "TtsScreenView.qml";
        QTest::newRow("voice morph") << "/voice-morph"
                                     << "VoiceMorphScreenView.qml";
        QTest::newRow("settings") << "/settings"
                                  << "SettingsScreenView.qml";
        QTest::newRow("history") << "/history"
                                 << "HistoryScreenView.qml";
    }
    void everyRouteHasAScreen() {
        QFETCH(QString, path);
        QFETCH(QString, view);
        const QUrl screen = router.screenFor(path);
        QCOMPARE(screen.fileName(), view);
        // QFile takes no qrc URLs, so the path gets the resource prefix: "/a/B.qml" becomes
        // ":/a/B.qml". This shows that the screen is really built in, not just named by the
        // router.
        QVERIFY2(QFile::exists(u':' + screen.path()), qPrintable(screen.toString()));
    }

    void homeIsTheInitialLocation() {
        QCOMPARE(router.location(), QStringLiteral("/"));
        QCOMPARE(router.initialScreen(), router.screenFor(QStringLiteral("/")));
    }

    void pushThenBackReturnsHome() {
        QSignalSpy pushed(&router, &AppRouter::pushRequested);
        QSignalSpy popped(&router, &AppRouter::backRequested);
        router.push(QStringLiteral("/tts"));
        QCOMPARE(pushed.count(), 1);
        QCOMPARE(pushed.at(0).at(0).toUrl(), router.screenFor(QStringLiteral("/tts")));
        QCOMPARE(router.location(), QStringLiteral("/tts"));
        router.back();
        QCOMPARE(popped.count(), 1);
        QCOMPARE(router.location(), QStringLiteral("/"));
    }

    void neverStacksMoreThanTwoScreens() {
        QSignalSpy pushed(&router, &AppRouter::pushRequested);
        router.push(QStringLiteral("/stt"));
        // With one screen already open above home, this second push must be dropped without a
        // signal or a change of location.
        router.push(QStringLiteral("/settings"));
        QCOMPARE(pushed.count(), 1);
        QCOMPARE(router.location(), QStringLiteral("/stt"));
    }

    void unknownPathsAndBackAtHomeDoNothing() {
        QSignalSpy pushed(&router, &AppRouter::pushRequested);
        QSignalSpy popped(&router, &AppRouter::backRequested);
        // The warning must be announced before the push that causes it, and the test fails if it
        // never comes.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("No screen")));
        router.push(QStringLiteral("/nowhere"));
        router.back();
        QCOMPARE(pushed.count(), 0);
        QCOMPARE(popped.count(), 0);
    }
};

ORVALIN_TEST_MAIN(TestAppRouter)
#include "tst_app_router.moc"
