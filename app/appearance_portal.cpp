#include "app/appearance_portal.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcAppearance, "orvalin.appearance")

namespace {
const QString portalService = u"org.freedesktop.portal.Desktop"_s;
const QString portalPath = u"/org/freedesktop/portal/desktop"_s;
const QString settingsInterface = u"org.freedesktop.portal.Settings"_s;
const QString appearanceGroup = u"org.freedesktop.appearance"_s;
const QString colorSchemeKey = u"color-scheme"_s;

// Read answers the value inside one more variant than SettingChanged carries; unwrap both.
AppearancePortal::ColorScheme colorSchemeFrom(QVariant value) {
    while (value.metaType() == QMetaType::fromType<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    bool isNumber = false;
    const uint number = value.toUInt(&isNumber);
    using enum AppearancePortal::ColorScheme;
    // Anything that is not a number, or is above the last known value, counts as no preference: 1
    // becomes PreferDark, while 3 becomes NoPreference.
    if (!isNumber || number > uint(PreferLight)) {
        return NoPreference;
    }
    return AppearancePortal::ColorScheme(number);
}
} // namespace

AppearancePortal::AppearancePortal(QObject *parent)
    : AppearancePortal([] { return QDBusConnection::sessionBus(); }, parent) {
}

AppearancePortal::AppearancePortal(const QDBusConnection &bus, QObject *parent)
    : AppearancePortal([bus] { return bus; }, parent) {
}

AppearancePortal::AppearancePortal(std::function<QDBusConnection()> bus, QObject *parent)
    : QObject(parent) {
    // QtDBus matches the slot by the names of its argument types, which are known only once
    // registered.
    qRegisterMetaType<QDBusVariant>();
    // Connecting to the bus and following the signal wait for the bus's answers, and without a
    // session bus libdbus tries to start one: the window's thread does not wait for any of it.
    // The portal's answers still come to this object on its own thread.
    m_asking = std::jthread([this, bus = std::move(bus)] { ask(bus()); });
}

AppearancePortal::~AppearancePortal() = default;

void AppearancePortal::ask(QDBusConnection bus) {
    if (!bus.isConnected()) {
        QMetaObject::invokeMethod(this, &AppearancePortal::markAnswered, Qt::QueuedConnection);
        return;
    }
    // Listening before asking, so that no change falls between the two.
    if (!bus.connect(portalService, portalPath, settingsInterface, u"SettingChanged"_s, this,
                     SLOT(onSettingChanged(QString, QString, QDBusVariant)))) {
        qCWarning(lcAppearance) << "Cannot follow the desktop portal's appearance changes";
    }
    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    read << appearanceGroup << colorSchemeKey;
    if (!bus.callWithCallback(read, this, SLOT(onRead(QDBusVariant)),
                              SLOT(onReadFailed(QDBusError)))) {
        QMetaObject::invokeMethod(this, &AppearancePortal::markAnswered, Qt::QueuedConnection);
    }
}

void AppearancePortal::onRead(const QDBusVariant &value) {
    if (!m_changeHeard)
        setColorScheme(colorSchemeFrom(value.variant()));
    markAnswered();
}

void AppearancePortal::onReadFailed(const QDBusError &error) {
    qCDebug(lcAppearance) << "No colour scheme from the desktop portal:" << error.message();
    markAnswered();
}

void AppearancePortal::onSettingChanged(const QString &group, const QString &key,
                                        const QDBusVariant &value) {
    if (group == appearanceGroup && key == colorSchemeKey) {
        m_changeHeard = true;
        // The scheme is set before answered() goes out, so a listener to that signal already reads
        // the new value.
        setColorScheme(colorSchemeFrom(value.variant()));
        markAnswered();
    }
}

void AppearancePortal::markAnswered() {
    // Both the reply and every matching change end up here; the check lets answered() go out once
    // at most.
    if (!m_answered) {
        m_answered = true;
        emit answered();
    }
}

void AppearancePortal::setColorScheme(ColorScheme colorScheme) {
    if (colorScheme != m_colorScheme) {
        m_colorScheme = colorScheme;
        emit colorSchemeChanged();
    }
}
