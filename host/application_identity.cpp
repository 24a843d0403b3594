#include "host/application_identity.h"

#include <QApplication>

void setApplicationIdentity() {
    QApplication::setApplicationName(QStringLiteral("Orvalin"));
    QApplication::setOrganizationName(QStringLiteral("Orvalin"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvalin"));
    // Ties the windows to the desktop entry: its icon and name in docks and switchers, and the
    // application id on Wayland.
    QApplication::setDesktopFileName(QStringLiteral(ORVALIN_APP_ID));
}
