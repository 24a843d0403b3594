#pragma once

class QWidget;
class QWindow;

// The window the user works in, which dialogs belong to and block while they are open.
QWindow *mainWindow();

// Makes `dialog` modal to `window` and centres it there. The platform's own dialog (an XDG
// portal or the desktop's platform theme) finds its parent through the same transient parent.
void attachTo(QWidget &dialog, QWindow *window);
