#include "theme/icon_font.h"

#include <QFontDatabase>
#include <QStandardPaths>

using namespace Qt::StringLiterals;

QString iconFontFamily() {
    // The font is installed as TrueType and as WOFF2, and fontconfig offers the WOFF2, which each
    // thread that draws icons then decompresses for itself before the first frame. A font
    // registered by the application takes precedence over the system's of the same family, but
    // only over those already in Qt's font database: registered before the database is filled,
    // it loses to the WOFF2 again.
    static const QString family = [] {
        const QString trueType = QStandardPaths::locate(
            QStandardPaths::GenericDataLocation,
            u"fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf"_s);
        if (!trueType.isEmpty()) {
            QFontDatabase::families();
            QFontDatabase::addApplicationFont(trueType);
        }
        return u"Material Icons"_s;
    }();
    return family;
}
