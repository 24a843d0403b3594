#pragma once

#include <QString>

class QWindow;

// The main window's size, position and maximized state between runs. They are kept in the XDG
// state directory ($XDG_STATE_HOME/Orvalin/window.ini), apart from the user's preferences.
namespace WindowGeometry {
QString filePath();

// Applies what was saved. A position that would leave the window's title bar outside every
// screen is dropped (the desktop places the window), and the size is kept within the screen.
void restore(QWindow &window);

// Keeps the window's current frame; while it is maximized or full screen only that state is
// kept, so that the window comes back maximized over its last normal frame.
void save(const QWindow &window);
} // namespace WindowGeometry
