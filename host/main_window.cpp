#include "host/main_window.h"

#include "app/entry.h"
#include "host/application_icon.h"
#include "host/register_generated_plugins.h"
#include "host/window_geometry.h"
#include "platform/plugin_registry.h"

#include <QApplication>
#include <QQmlEngine>

MainWindow::MainWindow(QWindow *parent)
    : QQuickView(Orvalin::newPreloadingEngine(), parent) {
    // Owned as the view owns an engine it makes itself.
    engine()->setParent(this);
    setTitle(QStringLiteral("Orvalin"));
    // The icon is for the desktop's docks and switchers, not for the window's own content:
    // decoding its nine sizes and handing them to the window system held the first frame back
    // by some 50 ms.
    connect(this, &QQuickWindow::frameSwapped, this, &MainWindow::giveApplicationIcon,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::SingleShotConnection));
    resize(420, 820);
    setMinimumSize(QSize(360, 560));
    WindowGeometry::restore(*this);
}

void MainWindow::start() {
    // Starting the application may not change the window's frame.
    const QRect frame = geometry();
    Orvalin::main(*this);
    setGeometry(frame);
    RegisterGeneratedPlugins(PluginRegistry::instance());
}

void MainWindow::giveApplicationIcon() {
    // The application's, so that its dialogs have it as well.
    QApplication::setWindowIcon(applicationIcon());
}

void MainWindow::showRestored() {
    setVisible(true);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    WindowGeometry::save(*this);
    QQuickView::closeEvent(event);
}
