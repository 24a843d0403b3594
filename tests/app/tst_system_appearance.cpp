#include "system_appearance.h"
#include "test_main.h"

#include <QSignalSpy>

namespace {
QPalette paletteWith(QColor window, QColor text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}
} // namespace

class TestSystemAppearance : public QObject {
    Q_OBJECT
private slots:
    void followsTheDesktopPaletteWhileRunning() {
        QGuiApplication::setPalette(paletteWith(Qt::white, Qt::black));
        SystemAppearance appearance;
        QSignalSpy changed(&appearance, &SystemAppearance::darkChanged);
        QVERIFY(!appearance.dark());

        QGuiApplication::setPalette(paletteWith(QColor(0x20, 0x20, 0x20), Qt::white));
        QTRY_VERIFY(appearance.dark());
        QCOMPARE(changed.count(), 1);

        QGuiApplication::setPalette(paletteWith(QColor(0xee, 0xee, 0xee), Qt::black));
        QTRY_VERIFY(!appearance.dark());
        QCOMPARE(changed.count(), 2);
    }
};

ORVALIN_TEST_MAIN(TestSystemAppearance)
#include "tst_system_appearance.moc"
