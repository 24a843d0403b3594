#include "fake_settings_portal.h"
#include "host/main_window.h"
#include "private_session_bus.h"
#include "test_main.h"

#include <QQuickItem>
#include <QSettings>
#include <QStandardPaths>
#include <QThread>
#include <atomic>

using namespace Qt::StringLiterals;

namespace {

constexpr int noPortal = -1;
constexpr int preferDark = 1;
constexpr int preferLight = 2;
constexpr int nothingStored = -1;

// What the window draws at its first frame: the frame's colour as the scene graph takes it over
// for that frame, while the application's thread waits.
class FirstFrameColour {
public:
    explicit FirstFrameColour(QQuickWindow &window) {
        QObject::connect(
            &window, &QQuickWindow::beforeSynchronizing, &window,
            [this, &window] {
                if (!m_taken.exchange(true))
                    m_colour = window.contentItem()
                                   ->childItems()
                                   .value(0)
                                   ->property("color")
                                   .value<QColor>();
            },
            Qt::DirectConnection);
    }
    bool taken() const { return m_taken; }
    QColor colour() const { return m_colour; }

private:
    std::atomic<bool> m_taken = false;
    QColor m_colour;
};

} // namespace

// The window's first frame already has the theme the user is to see: the desktop portal's dark
// or light preference, or the theme mode stored in the settings. A light frame first and the dark
// theme faded in after is the flash this guards against.
class TestFirstFrame : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY2(!m_bus.address().isEmpty(), "dbus-daemon did not start");
        // The application's session bus is this one; the portal answers from a thread of its
        // own, as the real one does from its process, whatever the application's thread is doing.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        m_portalThread.start();
        m_portal = new FakeSettingsPortal(m_bus.connect(u"portal"_s), std::nullopt);
        m_portal->moveToThread(&m_portalThread);
    }
    void cleanupTestCase() {
        QMetaObject::invokeMethod(m_portal, &QObject::deleteLater);
        m_portalThread.quit();
        m_portalThread.wait();
    }

    void theFirstFrameHasTheThemeToBeShown_data() {
        QTest::addColumn<int>("portal"); // the portal's colour scheme, or none
        QTest::addColumn<int>("storedThemeMode");
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark desktop") << preferDark << nothingStored << true;
        QTest::newRow("light desktop") << preferLight << nothingStored << false;
        QTest::newRow("dark stored, light desktop") << preferLight << 2 << true;
        QTest::newRow("light stored, dark desktop") << preferDark << 1 << false;
        QTest::newRow("dark stored, no portal") << noPortal << 2 << true;
    }
    void theFirstFrameHasTheThemeToBeShown() {
        QFETCH(int, portal);
        QFETCH(int, storedThemeMode);
        QFETCH(bool, dark);
        QMetaObject::invokeMethod(
            m_portal,
            [this, portal] {
                m_portal->setColorScheme(portal == noPortal ? std::nullopt
                                                            : std::optional<uint>(portal));
            },
            Qt::BlockingQueuedConnection);
        QSettings settings(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                               + u"/Orvalin/Orvalin.conf"_s,
                           QSettings::NativeFormat);
        settings.clear();
        if (storedThemeMode != nothingStored)
            settings.setValue(u"themeMode"_s, storedThemeMode);
        settings.sync();

        MainWindow window;
        const FirstFrameColour firstFrame(window);
        window.start();
        window.showRestored();
        QTRY_VERIFY(firstFrame.taken());
        QVERIFY2(dark ? firstFrame.colour().lightnessF() < 0.2
                      : firstFrame.colour().lightnessF() > 0.8,
                 qPrintable(firstFrame.colour().name()));
        // The settings are read before this window goes, so that it leaves no opening behind.
        QTRY_VERIFY(window.rootObject()->property("themeSettled").toBool());
    }

    // The portal is asked as soon as the window is made, while the frame is still loading, not
    // once the frame's creation comes to the theme.
    void thePortalIsAskedWhileTheFrameLoads() {
        const int before = portalReads();
        MainWindow window;
        QTRY_VERIFY(portalReads() > before);
    }

private:
    int portalReads() {
        int reads = 0;
        QMetaObject::invokeMethod(
            m_portal, [this, &reads] { reads = m_portal->reads(); }, Qt::BlockingQueuedConnection);
        return reads;
    }

    PrivateSessionBus m_bus;
    QThread m_portalThread;
    FakeSettingsPortal *m_portal = nullptr;
};

ORVALIN_TEST_MAIN(TestFirstFrame)
#include "tst_first_frame.moc"
