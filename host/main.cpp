#include "host/application_identity.h"
#include "host/font_configuration.h"
#include "host/main_window.h"

#include <QApplication>

int main(int argc, char **argv) {
    startLoadingFontConfiguration();
    // Widgets are needed for the native file dialog; the window itself is a Qt Quick view.
    QApplication application(argc, argv);
    setApplicationIdentity();
    QApplication::setQuitOnLastWindowClosed(true);

    MainWindow window;
    window.start();
    window.showRestored();
    return QApplication::exec();
}
