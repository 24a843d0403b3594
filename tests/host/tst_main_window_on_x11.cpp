#include "host/main_window.h"
#include "platform/plugin_registry.h"
#include "test_main.h"

#include <QDir>
#include <QQuickItem>
#include <QScopeGuard>
#include <QSignalSpy>
#include <dlfcn.h>
#include <link.h>
#include <sys/socket.h>
#include <sys/un.h>

using namespace Qt::StringLiterals;

namespace {
// The process's connections to the X server: its sockets whose other end is the display's.
int displayConnections() {
    const QString display = qEnvironmentVariable("DISPLAY").section(u':', 1).section(u'.', 0, 0);
    const QByteArray serverSocket = "/tmp/.X11-unix/X" + display.toLatin1();
    int connections = 0;
    for (const QString &entry : QDir(u"/proc/self/fd"_s).entryList(QDir::Files | QDir::System)) {
        sockaddr_un peer{};
        socklen_t length = sizeof peer;
        if (getpeername(entry.toInt(), reinterpret_cast<sockaddr *>(&peer), &length) != 0
            || peer.sun_family != AF_UNIX)
            continue;
        // An abstract address starts with a zero byte.
        const char *path = peer.sun_path[0] ? peer.sun_path : peer.sun_path + 1;
        if (serverSocket == path)
            ++connections;
    }
    return connections;
}
// Mesa's driver is unloaded at exit while its globals still hold what it allocated, which the
// leak checker then reports as lost; kept loaded to the end, it is seen to hold them.
void keepGraphicsDriverLoaded() {
    dl_iterate_phdr(
        [](dl_phdr_info *info, size_t, void *) {
            const QByteArray path(info->dlpi_name);
            if (path.contains("/dri/") && path.endsWith("_dri.so"))
                dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
} // namespace

// The window on an X display with the OpenGL scene graph, as on most desktops: the driver loads
// beside the making of the frame, through the application's own connection to the display.
class TestMainWindowOnX11 : public QObject {
    Q_OBJECT
private slots:
    void showsItsFirstFrameWithOpenGLAndKeepsOneConnection() {
        QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
        const auto registered = qScopeGuard([] { PluginRegistry::instance().clear(); });
        const int before = displayConnections();
        QCOMPARE(before, 1);

        MainWindow window;
        QCOMPARE(displayConnections(), before);
        const QSignalSpy swapped(&window, &QQuickWindow::frameSwapped);
        window.start();
        window.showRestored();
        QTRY_VERIFY(swapped.count() > 0);
        keepGraphicsDriverLoaded();
        QCOMPARE(window.rendererInterface()->graphicsApi(), QSGRendererInterface::OpenGL);

        // The frame is drawn: the home screen's title stands out from the window's colour.
        const QImage frame = window.grabWindow();
        const QColor background = window.rootObject()->property("color").value<QColor>();
        QCOMPARE(frame.pixelColor(frame.width() - 2, frame.height() - 2), background);
        int drawn = 0;
        for (int y = 0; y < frame.height(); y += 2)
            for (int x = 0; x < frame.width(); x += 2)
                drawn += frame.pixelColor(x, y) != background;
        QVERIFY2(drawn > 500, qPrintable(QString::number(drawn)));
        QCOMPARE(displayConnections(), before);
        QTRY_VERIFY(window.rootObject()->property("themeSettled").toBool());
    }
};

ORVALIN_TEST_MAIN(TestMainWindowOnX11)
#include "tst_main_window_on_x11.moc"
