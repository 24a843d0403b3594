#include "host/plugins/dialog_placement.h"

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>

QWindow *mainWindow() {
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    const QWindowList windows = QGuiApplication::topLevelWindows();
    const auto shown = std::find_if(windows.cbegin(), windows.cend(), [](const QWindow *window) {
        return window->isVisible() && !window->transientParent();
    });
    return shown != windows.cend() ? *shown : nullptr;
}

void attachTo(QWidget &dialog, QWindow *window) {
    if (!window)
        return;
    dialog.setWindowModality(Qt::WindowModal);
    dialog.winId();
    dialog.windowHandle()->setTransientParent(window);
    dialog.adjustSize();
    dialog.move(window->geometry().center() - dialog.rect().center());
}
