/*
 * Combines the portal's preference with the application palette into one dark flag. Portal changes
 * and palette events both lead to update(), which works the answer out again and signals only a
 * real difference.
 */
#include "app/system_appearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

SystemAppearance::SystemAppearance(QObject *parent)
    : SystemAppearance(QDBusConnection::sessionBus(), parent) {
}

SystemAppearance::SystemAppearance(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_portal(bus) {
    connect(&m_portal, &AppearancePortal::colorSchemeChanged, this, &SystemAppearance::update);
    connect(&m_portal, &AppearancePortal::answered, this, &SystemAppearance::settledChanged);
    // Palette changes reach the application object as events, hence a filter on it.
    qGuiApp->installEventFilter(this);
}

bool SystemAppearance::isDark() const {
    switch (m_portal.colorScheme()) {
    case AppearancePortal::ColorScheme::PreferDark:
        return true;
    case AppearancePortal::ColorScheme::PreferLight:
        return false;
    case AppearancePortal::ColorScheme::NoPreference:
        break;
    }
    const QPalette palette = QGuiApplication::palette();
    // A window darker than its text means dark: lightness 40 against 230 gives true, 240 against
    // 20 gives false.
    return palette.color(QPalette::Window).lightness()
           < palette.color(QPalette::WindowText).lightness();
}

void SystemAppearance::update() {
    const bool dark = isDark();
    if (dark != m_dark) {
        m_dark = dark;
        emit darkChanged();
    }
}

bool SystemAppearance::eventFilter(QObject *watched, QEvent *event) {
    // A filter on the application object sees the events of other objects too, so the receiver is
    // compared as well.
    if (watched == qGuiApp && event->type() == QEvent::ApplicationPaletteChange) {
        update();
    }
    // The event is only observed; returning true would keep it from its receiver.
    return false;
}
