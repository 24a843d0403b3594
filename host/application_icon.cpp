/*
 * Builds one icon from the resource's size directories; if there are none, it stays null.
 */
#include "host/application_icon.h"

#include <QDirIterator>

QIcon applicationIcon() {
    QIcon icon;
    QDirIterator sizes(QStringLiteral(":/icons/hicolor"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (sizes.hasNext()) {
        icon.addFile(sizes.next() + QStringLiteral("/apps/" ORVALIN_APP_ID ".png"));
    }
    return icon;
}
