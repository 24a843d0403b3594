#include "main_window.h"

#include <QApplication>

int main(int argc, char **argv) {
    // Widgets are needed for the native file dialog; the window itself is a Qt Quick view.
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Orvalin"));
    QApplication::setOrganizationName(QStringLiteral("Orvalin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvalin"));
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    window.show();
    return QApplication::exec();
}
