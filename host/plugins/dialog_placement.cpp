/*
 * Finds the window a dialog belongs to and centres the dialog on it, kept within the screen.
 */
#include "host/plugins/dialog_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

QWindow *mainWindow() {
    if (QWindow *focused = QGuiApplication::focusWindow())
        return focused;
    // Without a focused window, takes the first visible one that does not belong to another;
    // attachTo() accepts the nullptr.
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
    // Creates the native window; until then windowHandle() can be null.
    dialog.winId();
    dialog.windowHandle()->setTransientParent(window);
    dialog.adjustSize();
    QRect placed = dialog.rect();
    placed.moveCenter(window->geometry().center());
    // A dialog wider than a window at the screen's edge would start off the screen.
    if (const QScreen *screen = window->screen()) {
        const QRect room = screen->availableGeometry();
        // With room from 0 to 1919, a dialog 800 wide starts at 1120 at most. The max() keeps the
        // bounds in order for one that is too wide, which starts at the left edge.
        placed.moveLeft(std::clamp(placed.left(), room.left(),
                                   std::max(room.left(), room.right() - placed.width() + 1)));
        placed.moveTop(std::clamp(placed.top(), room.top(),
                                  std::max(room.top(), room.bottom() - placed.height() + 1)));
    }
    dialog.move(placed.topLeft());
}
