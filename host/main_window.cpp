#include "main_window.h"

#include "application_icon.h"
#include "entry.h"
#include "plugin_registry.h"
#include "register_generated_plugins.h"
#include "window_geometry.h"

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
