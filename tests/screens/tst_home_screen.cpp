/*
 * Checks how the home screen turns two health probes into one banner, and that its buttons and
 * cards keep working while probes are out. Tests of the banner and of clicks load the QML view,
 * while tests of timing and lifetime use a bare HomeScreen object. Creating either starts a check
 * at once, so the server's address and answers must be set up before. Delayed or silent answers
 * hold a check open long enough to look at the state in between, and the server's request count
 * shows how many probes were sent.
 */
#include "app/app_router.h"
#include "client_caught_up.h"
#include "local_http_server.h"
#include "qml_scene.h"
#include "screens/home_screen.h"
#include "services/api_service.h"
#include "test_main.h"

#include <QElapsedTimer>
#include <QQmlProperty>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {

const QUrl homeView(u"qrc:/qt/qml/Orvalin/screens/HomeScreenView.qml"_s);
const auto ok = ScriptedResponse::text(200, "ok");
const auto unavailable = ScriptedResponse::text(503, "down");

// Green, red and amber of the Material palette's 500 shades.
const QColor green(0xFF4CAF50);
const QColor red(0xFFF44336);
const QColor amber(0xFFFFC107);

} // namespace

// The home screen probes both services through the real client against a local server: the
// STT service under <server>/stt, the TTS service under <server>/tts.
class TestHomeScreen : public QObject {
    Q_OBJECT

    std::unique_ptr<LocalHttpServer> server;

    // Call this before creating the screen, which probes on construction. A later answer for the
    // same path replaces the earlier one, as the refresh test does for STT.
    void serve(const ScriptedResponse &stt, const ScriptedResponse &tts) {
        server->answer("/stt/health", stt);
        server->answer("/tts/health", tts);
    }

    static QString statusText(QmlScene &scene) {
        return scene.find(u"statusText"_s)->property("text").toString();
    }
    static QString statusIcon(QmlScene &scene) {
        return scene.find(u"statusIcon"_s)->property("name").toString();
    }
    static QColor statusColour(QmlScene &scene) {
        return scene.find(u"statusIcon"_s)->property("color").value<QColor>();
    }
    // The controller is found as a QObject descendant of the scene's root; the result is null if
    // the view has none, so callers check it.
    static HomeScreen *controllerOf(QmlScene &scene) {
        return scene.root()->findChild<HomeScreen *>();
    }

private slots:
    // The base addresses are static and outlive each test, so they are pointed at the new server
    // every time, before any screen can read them.
    void init() {
        server = std::make_unique<LocalHttpServer>();
        ApiService::sttBaseUrl = server->url() + u"/stt"_s;
        ApiService::ttsBaseUrl = server->url() + u"/tts"_s;
    }

    void cleanup() {
        // The router is a single shared instance: a screen opened by one test would otherwise
        // still be open when the next begins.
        AppRouter::instance().back();
        server.reset();
    }

    // All four combinations are listed. One service offline is enough for the red icon, while the
    // text still names the state of each.
    void bannerShowsTheResultOfBothProbes_data() {
        QTest::addColumn<bool>("sttUp");
        QTest::addColumn<bool>("ttsUp");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<QString>("text");
        QTest::newRow("both online")
            << true << true << u"cloud_done"_s << green << u"STT: Online  •  TTS: Online"_s;
        QTest::newRow("only TTS") << false << true << u"cloud_off"_s << red
                                  << u"STT: Offline  •  TTS: Online"_s;
        QTest::newRow("only STT") << true << false << u"cloud_off"_s << red
                                  << u"STT: Online  •  TTS: Offline"_s;
        QTest::newRow("both down")
            << false << false << u"cloud_off"_s << red << u"STT: Offline  •  TTS: Offline"_s;
    }

    void bannerShowsTheResultOfBothProbes() {
        QFETCH(bool, sttUp);
        QFETCH(bool, ttsUp);
        QFETCH(QString, icon);
        QFETCH(QColor, colour);
        QFETCH(QString, text);
        serve(sttUp ? ok : unavailable, ttsUp ? ok : unavailable);

        QmlScene scene(homeView);
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QTRY_COMPARE(statusText(scene), text);
        QCOMPARE(statusIcon(scene), icon);
        QCOMPARE(statusColour(scene), colour);
        // One probe for each service and no more: a 503 answer is a result, not a reason to try
        // again.
        QCOMPARE(server->requests().size(), 2);
    }

    void silentServicesSettleAsOfflineWithinTheProbeLimit() {
        // A silent server never replies, so only the probe's own time limit can end the check.
        serve(ScriptedResponse::silent(), ScriptedResponse::silent());
        QElapsedTimer clock;
        clock.start();
        QmlScene scene(homeView);
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QCOMPARE(statusText(scene), u"Checking services…"_s);
        QCOMPARE(statusIcon(scene), u"cloud_sync"_s);
        QCOMPARE(statusColour(scene), amber);
        // Both probes are out at once, before either has answered.
        QTRY_COMPARE(server->requests().size(), 2);

        // Limits running together end after about 5 seconds, whereas one after the other they
        // would need 10, so a bound of 8 tells the two apart.
        QTRY_COMPARE_WITH_TIMEOUT(statusText(scene), u"STT: Offline  •  TTS: Offline"_s, 8000);
        QCOMPARE(statusIcon(scene), u"cloud_off"_s);
        // The two 5-second limits run side by side, not one after the other.
        QVERIFY2(clock.elapsed() < 8000, qPrintable(QString::number(clock.elapsed())));
    }

    // Two requests and one changed signal belong to the first check. After the refresh the count
    // of requests reaches 4 while changed stays at 1, although TTS answers at once: the screen
    // reports a check only when both results are in. It also shows that checking is true only
    // until the first result, not during a refresh.
    void refreshKeepsTheLastResultUntilTheNewOneArrives() {
        serve(ok, ok);
        HomeScreen screen;
        QSignalSpy changed(&screen, &HomeScreen::changed);
        QVERIFY(screen.checking());
        QTRY_COMPARE(changed.size(), 1);
        QVERIFY(screen.sttOnline() && screen.ttsOnline() && !screen.checking());

        // The STT service goes down and answers slowly.
        server->answer("/stt/health", unavailable.delayed(300));
        screen.checkServices();
        QTRY_COMPARE(server->requests().size(), 4);
        QVERIFY(screen.sttOnline());
        QVERIFY(!screen.checking());
        QCOMPARE(changed.size(), 1);

        QTRY_COMPARE(changed.size(), 2);
        QVERIFY(!screen.sttOnline());
        QVERIFY(screen.ttsOnline());
        QVERIFY(!screen.checking());
    }

    void refreshButtonStartsAnotherCheckWhileOneRuns() {
        serve(ok.delayed(500), ok.delayed(500));
        QmlScene scene(homeView);
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        QQuickItem *refresh = scene.find(u"refreshButton"_s);
        QVERIFY(refresh->isEnabled());
        // The first two probes must have arrived before the click, so that the count of 4 proves a
        // second check and not a late first one.
        QTRY_COMPARE(server->requests().size(), 2);
        scene.click(refresh);
        QTRY_COMPARE(server->requests().size(), 4);
        QCOMPARE(statusText(scene), u"Checking services…"_s);
        QTRY_COMPARE(statusText(scene), u"STT: Online  •  TTS: Online"_s);
    }

    void cardsAndSettingsOpenTheirScreensWhileACheckRuns_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("route");
        QTest::newRow("speech to text") << u"sttCard"_s << u"/stt"_s;
        QTest::newRow("text to speech") << u"ttsCard"_s << u"/tts"_s;
        QTest::newRow("voice morph") << u"voiceMorphCard"_s << u"/voice-morph"_s;
        QTest::newRow("settings") << u"settingsButton"_s << u"/settings"_s;
    }

    void cardsAndSettingsOpenTheirScreensWhileACheckRuns() {
        QFETCH(QString, item);
        QFETCH(QString, route);
        // The delay keeps the check unfinished during the click; with immediate answers the test
        // could no longer tell whether navigation waits for the probes.
        serve(ok.delayed(300), ok.delayed(300));
        QmlScene scene(homeView);
        QVERIFY2(scene.ok(), qPrintable(scene.errors()));
        HomeScreen *screen = controllerOf(scene);
        QVERIFY(screen && screen->checking());

        scene.click(scene.find(item));
        QCOMPARE(AppRouter::instance().location(), route);
        // The check still reaches the home screen beneath the opened one.
        QTRY_VERIFY(!screen->checking());
        QVERIFY(screen->sttOnline() && screen->ttsOnline());
    }

    void resultsForAClosedScreenAreDropped() {
        serve(ok.delayed(200), ok.delayed(200));
        auto screen = std::make_unique<HomeScreen>();
        // Both probes have to be under way before the screen is destroyed, or no answer would be
        // left to arrive too late.
        QTRY_COMPARE(server->requests().size(), 2);
        screen.reset();
        // Both answers arrive after the screen is gone; nothing may touch it, nor ask again.
        QVERIFY(clientCaughtUp(*server));
        // Two probes and one request from clientCaughtUp make 3; a fourth would mean that a probe
        // was sent again.
        QCOMPARE(server->requests().size(), 3);
    }
};

ORVALIN_TEST_MAIN(TestHomeScreen)
#include "tst_home_screen.moc"
