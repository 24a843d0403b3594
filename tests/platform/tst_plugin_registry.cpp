/*
 * Checks the process-wide plugin registry: asking for a service without a provider throws an error
 * naming it, keys are listed in the order they were registered, and a provided factory runs for
 * each create call. Since the registry is a singleton, cleanup empties it after each test.
 */
#include "platform/plugin_registry.h"
#include "platform/url_opener.h"
#include "test_main.h"

namespace {
class CountingUrlOpener : public UrlOpener {
public:
    // Only the object's identity matters to the test; the body merely satisfies the interface.
    QCoro::Task<bool> openUrl(const QUrl &) override { co_return true; }
};
} // namespace

class TestPluginRegistry : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { PluginRegistry::instance().clear(); }

    void missingServiceFailsWithItsName() {
        try {
            PluginRegistry::instance().create<UrlOpener>();
            QFAIL("expected a PlatformError");
        } catch (const PlatformError &error) {
            QVERIFY(error.text().contains(QStringLiteral("UrlOpener")));
        }
    }

    void keysKeepRegistrationOrderAndFactoriesServe() {
        auto &registry = PluginRegistry::instance();
        // A key is listed as soon as its registrar is requested, even when it provides no service.
        registry.registrarFor(QStringLiteral("First"));
        registry.registrarFor(QStringLiteral("UrlOpenerPlugin")).provide<UrlOpener>([] {
            return std::make_shared<CountingUrlOpener>();
        });
        QCOMPARE(registry.pluginKeys(),
                 (QStringList{QStringLiteral("First"), QStringLiteral("UrlOpenerPlugin")}));
        const auto first = registry.create<UrlOpener>();
        const auto second = registry.create<UrlOpener>();
        // Two different pointers show that create does not cache the first instance.
        QVERIFY(first && second && first != second);
    }
};

ORVALIN_TEST_MAIN(TestPluginRegistry)
#include "tst_plugin_registry.moc"
