#include "system_appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

SystemAppearance::SystemAppearance(QObject *parent)
    : QObject(parent) {
    qGuiApp->installEventFilter(this);
}

bool SystemAppearance::paletteIsDark() {
    const QPalette palette = QGuiApplication::palette();
    return palette.color(QPalette::Window).lightness()
           < palette.color(QPalette::WindowText).lightness();
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event) {
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) {
        const bool dark = paletteIsDark();
        if (dark != m_dark) {
            m_dark = dark;
            emit darkChanged();
        }
    }
    return false;
}
