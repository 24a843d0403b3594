#include "app_window.h"
#include "scripted_preference_store.h"
#include "services/api_service.h"
#include "speechd_process.h"
#include "test_main.h"

#include <QQuickItem>

using namespace Qt::StringLiterals;

namespace {
const QString bothOnline = u"STT: Online  •  TTS: Online"_s;
const QString bothOffline = u"STT: Offline  •  TTS: Offline"_s;
} // namespace

// The real local speech service goes away and comes back while the application runs: each
// refresh of the home screen tells the state the service is in at that moment.
class TestHomeScreenServiceLoss : public QObject {
    Q_OBJECT

    std::unique_ptr<AppWindow> m_window;

    QString statusText() const { return m_window->text(u"statusText"_s); }
    QString statusIcon() const {
        return m_window->item(u"statusIcon"_s)->property("name").toString();
    }
    void refresh() { AppWindow::click(m_window->item(u"refreshButton"_s)); }

private slots:
    void cleanup() { m_window.reset(); }

    void refreshFollowsTheService_data() {
        QTest::addColumn<bool>("crash");
        // Killed: connections are refused at once. Frozen: the system still accepts them, but
        // nothing answers, so only the probes' time limit ends them.
        QTest::newRow("killed, then restarted on the same port") << true;
        QTest::newRow("frozen, then going on") << false;
    }
    void refreshFollowsTheService() {
        QFETCH(bool, crash);
        auto service = std::make_unique<SpeechdProcess>();
        QVERIFY(!service->url().isEmpty());
        const QString url = service->url();
        const quint16 port = service->port();
        // The user's stored settings point both services at the local one.
        auto store = std::make_shared<ScriptedPreferenceStore>();
        store->values.insert(u"sttUrl"_s, url);
        store->values.insert(u"ttsUrl"_s, url);
        m_window = std::make_unique<AppWindow>(store);
        QTRY_COMPARE(ApiService::sttBaseUrl, url);
        QTRY_COMPARE(ApiService::ttsBaseUrl, url);

        refresh();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(), bothOnline, 10000);
        QCOMPARE(statusIcon(), u"cloud_done"_s);

        if (crash)
            service->kill();
        else
            service->freeze();
        refresh();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(), bothOffline, 10000);
        QCOMPARE(statusIcon(), u"cloud_off"_s);

        if (crash) {
            service.reset();
            service = std::make_unique<SpeechdProcess>(SpeechdProcess::Environment{.port = port});
            QCOMPARE(service->url(), url);
        } else {
            service->thaw();
        }
        refresh();
        QTRY_COMPARE_WITH_TIMEOUT(statusText(), bothOnline, 10000);
        QCOMPARE(statusIcon(), u"cloud_done"_s);
    }
};

ORVALIN_TEST_MAIN(TestHomeScreenServiceLoss)
#include "tst_home_screen_service_loss.moc"
