#include "history/heap_retention.h"
#include "host/application_icon.h"
#include "host/main_window.h"

#include <QApplication>

int main(int argc, char **argv) {
    retainFreedHeapForSearches();
    // Widgets are needed for the native file dialog; the window itself is a Qt Quick view.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalin"));
    QApplication::setOrganizationName(QStringLiteral("Orvalin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvalin"));
    // Ties the windows to the desktop entry: its icon and name in docks and switchers, and the
    // application id on Wayland.
    QApplication::setDesktopFileName(QStringLiteral(ORVALIN_APP_ID));
    QApplication::setWindowIcon(applicationIcon());
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    window.showRestored();
    return QApplication::exec();
}
