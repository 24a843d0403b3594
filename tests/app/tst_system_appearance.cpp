#include "app/system_appearance.h"
#include "fake_settings_portal.h"
#include "private_session_bus.h"
#include "test_main.h"

#include <QDBusConnectionInterface>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

using namespace Qt::StringLiterals;

namespace {
constexpr uint noPreference = 0;
constexpr uint preferDark = 1;
constexpr uint preferLight = 2;

QPalette paletteWith(QColor window, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

void setPaletteDark(bool dark) {
    QGuiApplication::setPalette(dark ? paletteWith(QColor(0x20, 0x20, 0x20), Qt::white)
                                     : paletteWith(Qt::white, Qt::black));
}

// Every value the appearance announced, in order.
class DarkRecorder {
public:
    explicit DarkRecorder(SystemAppearance &appearance) {
        QObject::connect(&appearance, &SystemAppearance::darkChanged, &appearance,
                         [this, &appearance] { values.append(appearance.dark()); });
    }
    QList<bool> values;
};

// Counts the portal's announcements as they reach the application's connection. They are handed
// to every listener of that connection in turn, so once this one has heard an announcement the
// appearance has handled it, and everything its connection received before.
class HeardAnnouncements : public QObject {
    Q_OBJECT
public:
    explicit HeardAnnouncements(QDBusConnection bus) {
        qRegisterMetaType<QDBusVariant>();
        bus.connect(u"org.freedesktop.portal.Desktop"_s, u"/org/freedesktop/portal/desktop"_s,
                    u"org.freedesktop.portal.Settings"_s, u"SettingChanged"_s, this,
                    SLOT(heard(QString, QString, QDBusVariant)));
        // A round trip: once the bus answers, it has the match rule sent before.
        bus.interface()->isServiceRegistered(u"org.freedesktop.DBus"_s);
    }
    int count = 0;

private slots:
    void heard(const QString &, const QString &, const QDBusVariant &) { ++count; }
};
} // namespace

// The desktop's light or dark appearance: the desktop portal's colour scheme when there is one,
// read at start and followed while running, and the palette otherwise. The portal is a fake one
// on a session bus the test starts itself. Announcements from one sender arrive in order, so a
// final announcement that flips the appearance shows that everything before it was handled.
class TestSystemAppearance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY2(!m_bus.address().isEmpty(), "dbus-daemon did not start"); }
    void cleanup() { m_bus.closeAll(); }

    // The engine's early question and the frame's use of the appearance are one instance: the
    // desktop is asked once, before the frame needs its answer.
    void theFrameUsesTheAnswerAskedForEarly() {
        setPaletteDark(false);
        FakeSettingsPortal fake(m_bus.connect(u"portal"_s), preferDark);
        // The process's session bus is set up by its first use, which this test, the first, makes.
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.address().toUtf8());
        QQmlEngine engine;
        engine.addImportPath(u"qrc:/qt/qml"_s);
        SystemAppearance::askEarlyFor(engine);
        QTRY_COMPARE(fake.reads(), 1);

        QQmlComponent component(&engine);
        component.setData("import QtQml\nimport Orvalin\nQtObject {\n"
                          "    property bool settled: SystemAppearance.settled\n"
                          "    property bool dark: SystemAppearance.dark\n}\n",
                          QUrl());
        const std::unique_ptr<QObject> frame(component.create());
        QVERIFY2(frame, qPrintable(component.errorString()));
        QTRY_VERIFY(frame->property("settled").toBool());
        QVERIFY(frame->property("dark").toBool());
        QCOMPARE(fake.reads(), 1);
    }

    void followsTheDesktopPaletteWhileRunning() {
        setPaletteDark(false);
        SystemAppearance appearance(nullptr);
        QSignalSpy changed(&appearance, &SystemAppearance::darkChanged);
        QVERIFY(!appearance.dark());

        setPaletteDark(true);
        QTRY_VERIFY(appearance.dark());
        QCOMPARE(changed.count(), 1);

        QGuiApplication::setPalette(paletteWith(QColor(0xee, 0xee, 0xee), Qt::black));
        QTRY_VERIFY(!appearance.dark());
        QCOMPARE(changed.count(), 2);
    }

    void theStartingAppearanceComesFromThePortal_data() {
        QTest::addColumn<int>("portal"); // a colour scheme; -1 no portal, -2 no such setting
        QTest::addColumn<bool>("paletteDark");
        QTest::addColumn<bool>("expectedDark");
        QTest::newRow("prefer dark, light palette") << int(preferDark) << false << true;
        QTest::newRow("prefer light, dark palette") << int(preferLight) << true << false;
        QTest::newRow("no preference, dark palette") << int(noPreference) << true << true;
        QTest::newRow("no preference, light palette") << int(noPreference) << false << false;
        QTest::newRow("unknown value, dark palette") << 7 << true << true;
        QTest::newRow("no portal, dark palette") << -1 << true << true;
        QTest::newRow("setting not found, dark palette") << -2 << true << true;
    }
    void theStartingAppearanceComesFromThePortal() {
        QFETCH(int, portal);
        QFETCH(bool, paletteDark);
        QFETCH(bool, expectedDark);
        setPaletteDark(paletteDark);
        std::unique_ptr<FakeSettingsPortal> fake;
        if (portal != -1) {
            fake = std::make_unique<FakeSettingsPortal>(
                m_bus.connect(u"portal"_s),
                portal >= 0 ? std::optional<uint>(uint(portal)) : std::nullopt);
        }

        const QDBusConnection application = m_bus.connect(u"application"_s);
        SystemAppearance appearance(application);
        DarkRecorder recorder(appearance);
        HeardAnnouncements heard(application);
        QCOMPARE(appearance.dark(), paletteDark);
        if (fake) {
            // The answer to the read arrives before this announcement of another setting.
            QTRY_COMPARE(fake->reads(), 1);
            fake->announce(FakeSettingsPortal::appearance, "contrast", 0);
            QTRY_COMPARE(heard.count, 1);
        } else {
            // No preference: the palette still decides.
            setPaletteDark(!paletteDark);
            QCOMPARE(appearance.dark(), !paletteDark);
            setPaletteDark(paletteDark);
        }
        QCOMPARE(appearance.dark(), expectedDark);
        const int announcements = (fake ? 0 : 2) + (paletteDark == expectedDark ? 0 : 1);
        QCOMPARE(recorder.values.size(), announcements);
    }

    void followsThePortalsAnnouncementsOfTheColorSchemeOnly() {
        setPaletteDark(true);
        FakeSettingsPortal fake(m_bus.connect(u"portal"_s), preferLight);
        const QDBusConnection application = m_bus.connect(u"application"_s);
        SystemAppearance appearance(application);
        DarkRecorder recorder(appearance);
        HeardAnnouncements heard(application);
        QTRY_VERIFY(!appearance.dark());
        // While the portal states a preference the palette does not count.
        setPaletteDark(false);
        setPaletteDark(true);

        const auto announceScheme = [&fake](uint colorScheme) {
            fake.announce(FakeSettingsPortal::appearance, FakeSettingsPortal::colorSchemeKey,
                          colorScheme);
        };
        announceScheme(preferDark);
        fake.announce(FakeSettingsPortal::appearance, "accent-color", preferLight);
        fake.announce("org.gnome.desktop.interface", FakeSettingsPortal::colorSchemeKey,
                      preferLight);
        announceScheme(preferDark);
        announceScheme(noPreference); // the palette, dark
        announceScheme(preferLight);
        QTRY_COMPARE(heard.count, 6);
        QCOMPARE(recorder.values, (QList<bool>{false, true, false}));
    }

    void anAnswerOlderThanAnAnnouncementIsIgnored() {
        setPaletteDark(false);
        FakeSettingsPortal fake(m_bus.connect(u"portal"_s), preferLight);
        fake.holdAnswers();
        const QDBusConnection application = m_bus.connect(u"application"_s);
        SystemAppearance appearance(application);
        HeardAnnouncements heard(application);
        QTRY_COMPARE(fake.reads(), 1);

        fake.announce(FakeSettingsPortal::appearance, FakeSettingsPortal::colorSchemeKey,
                      preferDark);
        fake.answerHeldRead();
        fake.announce(FakeSettingsPortal::appearance, "contrast", 0);
        QTRY_COMPARE(heard.count, 2);
        QVERIFY(appearance.dark());
    }

private:
    PrivateSessionBus m_bus;
};

ORVALIN_TEST_MAIN(TestSystemAppearance)
#include "tst_system_appearance.moc"
