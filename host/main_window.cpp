#include "host/main_window.h"

#include "app/entry.h"
#include "host/application_icon.h"
#include "host/register_generated_plugins.h"
#include "host/window_geometry.h"
#include "platform/plugin_registry.h"

MainWindow::MainWindow(QWindow *parent)
    : QQuickView(parent) {
    setTitle(QStringLiteral("Orvalin"));
    setIcon(applicationIcon());
    resize(420, 820);
    setMinimumSize(QSize(360, 560));

    // Starting the application may not change the window's frame.
    const QRect frame = geometry();
    Orvalin::main(*this);
    setGeometry(frame);
    RegisterGeneratedPlugins(PluginRegistry::instance());
    WindowGeometry::restore(*this);
}

void MainWindow::showRestored() {
    setVisible(true);
}

void MainWindow::closeEvent(QCloseEvent *event) {
    WindowGeometry::save(*this);
    QQuickView::closeEvent(event);
}
