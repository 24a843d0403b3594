#include "host/main_window.h"
#include "platform/plugin_registry.h"
#include "test_main.h"

#include <QProcess>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTimer>

using namespace Qt::StringLiterals;

// The desktop host: its window holds the application, its services are registered in order,
// and closing the window ends the program.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // The window's fonts are all known before it exists: a font added later, as the icon font was
    // once added by the first icon, has the window lay out its text and make its glyphs again
    // while the first frame waits.
    void noFontArrivesAfterTheWindowIsMade() {
        const auto registered = qScopeGuard([] { PluginRegistry::instance().clear(); });
        MainWindow window;
        const QSignalSpy fontsAdded(qGuiApp, &QGuiApplication::fontDatabaseChanged);
        window.start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(fontsAdded.count(), 0);
        // The settings are read before this window goes, so that it leaves no reading behind.
        QTRY_VERIFY(window.rootObject()->property("themeSettled").toBool());
    }

    void showsTheApplicationAndRegistersTheServicesInOrder() {
        MainWindow window;
        window.start();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.title(), u"Orvalin"_s);
        QVERIFY(window.rootObject());
        QCOMPARE(window.rootObject()->objectName(), u"frame"_s);
        QVERIFY(window.minimumSize().width() > 0);
        // Given once the first frame is shown.
        QTRY_VERIFY2(window.icon().availableSizes().contains(QSize(16, 16))
                         && window.icon().availableSizes().contains(QSize(256, 256)),
                     QDebug::toString(window.icon().availableSizes()).toUtf8());
        QCOMPARE(PluginRegistry::instance().pluginKeys(),
                 (QStringList{u"AudioSessionPlugin"_s, u"FileOpenDialogPlugin"_s,
                              u"AudioPlayerPlugin"_s, u"MicrophoneRecorderPlugin"_s,
                              u"PreferenceStorePlugin"_s, u"UrlOpenerPlugin"_s,
                              u"FileSaveDialogPlugin"_s, u"VoiceMonitorPlugin"_s}));
    }

    void closingTheWindowQuitsWithSuccess() {
        // The registry is one instance for the whole process, so it is emptied before another
        // window registers its services.
        PluginRegistry::instance().clear();
        auto *window = new MainWindow;
        window->start();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // The timer can only fire once exec() below runs the event loop; closing the window is
        // then what must make exec() return 0.
        QTimer::singleShot(200, window, &QWindow::close);
        QCOMPARE(QApplication::exec(), 0);
        delete window;
    }

    void theProgramStartsAndKeepsRunning() {
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"QT_QPA_PLATFORM"_s, u"offscreen"_s);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(ORVALIN_APP));
        QVERIFY(program.waitForStarted());
        // Running out of time is the success here: the program must still be alive after 3
        // seconds.
        QVERIFY2(!program.waitForFinished(3000), program.readAllStandardError().constData());
        program.kill();
        program.waitForFinished();
        const QByteArray errors = program.readAllStandardError();
        // Qt's warnings about QML loaded from resources name the source by its qrc:/ URL, so such
        // a URL in the output means a QML problem.
        QVERIFY2(!errors.contains("qrc:/"), errors.constData());
    }
};

ORVALIN_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
