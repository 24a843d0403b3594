#include "app/appearance_portal.h"
#include "test_main.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>

// Asking the desktop portal never holds up the thread that makes the window: the session bus
// here is a socket the test listens on and never answers, on the test's own thread, which could
// not even take the portal's connection if making the portal waited for the bus.
class TestAppearancePortal : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_bus.listen(m_dir.filePath(QStringLiteral("bus"))));
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + m_bus.fullServerName().toUtf8());
    }

    void theBusIsAskedWithoutWaitingForIt() {
        AppearancePortal portal;
        QVERIFY(!portal.hasAnswered());
        QVERIFY(m_bus.waitForNewConnection(10000));
        QLocalSocket *connection = m_bus.nextPendingConnection();
        QVERIFY(!portal.hasAnswered());

        // A bus that hangs up leaves no preference to wait for.
        connection->abort();
        QTRY_VERIFY(portal.hasAnswered());
        QCOMPARE(portal.colorScheme(), AppearancePortal::ColorScheme::NoPreference);
    }

private:
    QTemporaryDir m_dir;
    QLocalServer m_bus;
};

ORVALIN_TEST_MAIN(TestAppearancePortal)
#include "tst_appearance_portal.moc"
