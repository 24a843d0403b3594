/*
 * Checks how a window's frame travels through the settings file in both directions. One
 * table-driven test writes values with storeGeometry, lets WindowGeometry::restore apply them to a
 * plain QWindow and compares the resulting frame. Two further tests close a real MainWindow, read
 * what it left in the file, then build a second one that has to come up the same way. The file is
 * shared state, so init empties it and the plugin registry before each test and each table row.
 */
#include "host/main_window.h"
#include "host/window_geometry.h"
#include "platform/plugin_registry.h"
#include "test_main.h"

#include <QQuickItem>
#include <QScreen>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace {
// Through QSettings, which keeps what it read of a file and would not see a rewrite of it.
void storeGeometry(const QVariantMap &values) {
    // The values reach the file when this local object is destroyed at the end of the function, so
    // callers can restore a window straight afterwards. Clearing first keeps keys of an earlier
    // row, such as an x, from leaking into a row that leaves them out.
    QSettings file(WindowGeometry::filePath(), QSettings::IniFormat);
    file.clear();
    for (auto value = values.cbegin(); value != values.cend(); ++value) {
        file.setValue(value.key(), value.value());
    }
}
// Starts the application in the window, shows it and lets its settings be read, which starts on
// the event loop's next turn: a window destroyed before then would leave the opening to a store
// that is gone.
bool showAndSettle(MainWindow &window) {
    // False means that one of the two waits ran out of time. The root object's themeSettled
    // property turning true is the sign that the settings have been read.
    window.start();
    window.showRestored();
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitFor([&window] {
               return window.rootObject()->property("themeSettled").toBool();
           });
}
} // namespace

// The main window comes back with the size and position it was closed with, kept in the XDG
// state directory; a position that would put it out of reach on every screen is dropped. The
// offscreen platform has one 800x800 screen.
class TestWindowGeometry : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The expected frames in the table are worked out for exactly this screen, so a different
        // platform setup fails here rather than in confusing row results.
        QCOMPARE(QGuiApplication::screens().size(), 1);
        QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry(), QRect(0, 0, 800, 800));
        QCOMPARE(WindowGeometry::filePath(),
                 qEnvironmentVariable("XDG_STATE_HOME") + u"/Orvalin/window.ini"_s);
    }
    void init() {
        storeGeometry({});
        PluginRegistry::instance().clear();
    }

    void restoresWhatIsWithinReach_data() {
        QTest::addColumn<QVariantMap>("stored");
        QTest::addColumn<QRect>("expected");
        // The frame the test gives its window before restoring; a row expecting it says that
        // nothing stored was applied.
        const QRect untouched(30, 40, 420, 500);
        QTest::newRow("nothing stored") << QVariantMap() << untouched;
        QTest::newRow("on the screen")
            << QVariantMap{{u"x"_s, 100}, {u"y"_s, 50}, {u"width"_s, 400}, {u"height"_s, 520}}
            << QRect(100, 50, 400, 520);
        // The middle of the top edge is at -150 + 400 / 2 = 50, which lies on the screen, so the
        // negative x is kept.
        QTest::newRow("partly left of the screen, top edge's middle on it")
            << QVariantMap{{u"x"_s, -150}, {u"y"_s, 50}, {u"width"_s, 400}, {u"height"_s, 520}}
            << QRect(-150, 50, 400, 520);
        // Only the position is dropped: 30, 40 is the window's own, while 400x520 still comes from
        // the store.
        QTest::newRow("right of every screen")
            << QVariantMap{{u"x"_s, 5000}, {u"y"_s, 50}, {u"width"_s, 400}, {u"height"_s, 520}}
            << QRect(30, 40, 400, 520);
        // Ten columns would still show, since -390 + 400 = 10, but the middle is at -390 + 200 =
        // -190, so the position is dropped.
        QTest::newRow("top edge's middle left of every screen")
            << QVariantMap{{u"x"_s, -390}, {u"y"_s, 50}, {u"width"_s, 400}, {u"height"_s, 520}}
            << QRect(30, 40, 400, 520);
        // The lower part would reach the screen, as -300 + 520 = 220, yet the top edge decides.
        QTest::newRow("above every screen")
            << QVariantMap{{u"x"_s, 100}, {u"y"_s, -300}, {u"width"_s, 400}, {u"height"_s, 520}}
            << QRect(30, 40, 400, 520);
        // The screen's last row is 799, so 800 is the first y that is out of reach.
        QTest::newRow("below every screen")
            << QVariantMap{{u"x"_s, 100}, {u"y"_s, 800}, {u"width"_s, 400}, {u"height"_s, 520}}
            << QRect(30, 40, 400, 520);
        QTest::newRow("larger than the screen")
            << QVariantMap{{u"x"_s, 0}, {u"y"_s, 0}, {u"width"_s, 3000}, {u"height"_s, 2000}}
            << QRect(0, 0, 800, 800);
        QTest::newRow("size only")
            << QVariantMap{{u"width"_s, 400}, {u"height"_s, 520}} << QRect(30, 40, 400, 520);
        // The usable y and height are not applied on their own when their partners cannot be read.
        QTest::newRow("not numbers") << QVariantMap{{u"x"_s, u"left"_s},
                                                    {u"y"_s, 50},
                                                    {u"width"_s, u"wide"_s},
                                                    {u"height"_s, 520}}
                                     << untouched;
        // Without a positive size the position is ignored too, although 100, 50 would be within
        // reach.
        QTest::newRow("no size") << QVariantMap{{u"x"_s, 100},
                                                {u"y"_s, 50},
                                                {u"width"_s, 0},
                                                {u"height"_s, -5}}
                                 << untouched;
    }
    void restoresWhatIsWithinReach() {
        QFETCH(QVariantMap, stored);
        QFETCH(QRect, expected);
        storeGeometry(stored);
        QWindow window;
        window.setGeometry(30, 40, 420, 500);
        WindowGeometry::restore(window);
        QCOMPARE(window.geometry(), expected);
        QCOMPARE(window.windowStates(), Qt::WindowNoState);
    }

    void theMainWindowComesBackAsItWasClosed() {
        {
            // The inner scope destroys the first window before the file is read and the second
            // window is built.
            MainWindow window;
            QVERIFY(showAndSettle(window));
            window.setGeometry(120, 30, 380, 570);
            window.close();
        }
        const QSettings stored(WindowGeometry::filePath(), QSettings::IniFormat);
        QCOMPARE(stored.value(u"width"_s).toInt(), 380);
        QCOMPARE(stored.value(u"maximized"_s).toBool(), false);

        MainWindow window;
        // Compared before showing, because the constructor already restores the frame; the
        // comparison after showing proves that opening the window does not move or resize it.
        QCOMPARE(window.geometry(), QRect(120, 30, 380, 570));
        QCOMPARE(window.windowStates(), Qt::WindowNoState);
        QVERIFY(showAndSettle(window));
        QCOMPARE(window.geometry(), QRect(120, 30, 380, 570));
    }

    void aMaximizedWindowComesBackMaximizedOverItsLastNormalFrame() {
        storeGeometry(
            QVariantMap{{u"x"_s, 120}, {u"y"_s, 30}, {u"width"_s, 380}, {u"height"_s, 570}});
        {
            MainWindow window;
            QVERIFY(showAndSettle(window));
            window.showMaximized();
            // Maximizing may take effect later, so wait until the window has outgrown its stored
            // width before closing it.
            QTRY_VERIFY(window.geometry().width() > 380);
            window.close();
        }
        const QSettings stored(WindowGeometry::filePath(), QSettings::IniFormat);
        QCOMPARE(stored.value(u"maximized"_s).toBool(), true);
        // The stored frame is still the normal one, not the maximized one, so that leaving the
        // maximized state later has a size to return to.
        QCOMPARE(stored.value(u"x"_s).toInt(), 120);
        QCOMPARE(stored.value(u"width"_s).toInt(), 380);

        MainWindow window;
        QCOMPARE(window.windowStates(), Qt::WindowMaximized);
        QVERIFY(showAndSettle(window));
        QCOMPARE(window.windowStates(), Qt::WindowMaximized);
    }
};

ORVALIN_TEST_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
