#include "test_main.h"
#include "theme/icon_font.h"

#include <QFile>
#include <QFontMetricsF>

using namespace Qt::StringLiterals;

namespace {
// Whether the process has the icon font's TrueType file open: FreeType maps the file of each face
// in use. A WOFF2 face is decompressed into memory and leaves no mapping of its own.
bool trueTypeFileInUse() {
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly)
           && maps.readAll().contains("/material-design-icons-iconfont/MaterialIcons-Regular.ttf");
}
} // namespace

// The icons are drawn from the icon font's TrueType file, not from the WOFF2 file that
// fontconfig offers for the same family, which each thread drawing icons would decompress anew.
class TestIconFont : public QObject {
    Q_OBJECT
private slots:
    // As at the application's start, the icon font is asked for before any other font.
    void theIconsComeFromTheTrueTypeFileWhenAskedForFirst() {
        QFont font(iconFontFamily());
        font.setPixelSize(24);
        QVERIFY(QFontMetricsF(font).horizontalAdvance(u"mic"_s) > 0);
        QVERIFY(trueTypeFileInUse());
    }
};

ORVALIN_TEST_MAIN(TestIconFont)
#include "tst_icon_font.moc"
