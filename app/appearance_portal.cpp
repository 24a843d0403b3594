/*
 * Asks the desktop portal over D-Bus for the colour scheme and then follows its changes. The
 * constructor subscribes to the change signal and sends one asynchronous read; both the reply and
 * later signals go through colorSchemeFrom() and setColorScheme(). A signal that arrives before
 * the reply makes the reply's value obsolete. Either of them, and a failed read as well, marks the
 * portal as answered.
 */
#include "app/appearance_portal.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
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

AppearancePortal::AppearancePortal(const QDBusConnection &bus, QObject *parent)
    : QObject(parent) {
    if (!bus.isConnected()) {
        // Set without emitting answered(), as nothing can be connected to this object yet. Callers
        // see it by asking hasAnswered() after construction.
        m_answered = true;
        return;
    }
    // Listening before asking, so that no change falls between the two. QtDBus matches the slot
    // by the names of its argument types, which are known only once registered.
    qRegisterMetaType<QDBusVariant>();
    if (!QDBusConnection(bus).connect(portalService, portalPath, settingsInterface,
                                      u"SettingChanged"_s, this,
                                      SLOT(onSettingChanged(QString, QString, QDBusVariant)))) {
        qCWarning(lcAppearance) << "Cannot follow the desktop portal's appearance changes";
    }

    QDBusMessage read =
        QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface, u"Read"_s);
    read << appearanceGroup << colorSchemeKey;
    auto *answer = new QDBusPendingCallWatcher(bus.asyncCall(read), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this,
            [this](QDBusPendingCallWatcher *call) {
                // The watcher is still emitting its signal here, so it may be deleted only once
                // control is back in the event loop.
                call->deleteLater();
                const QDBusPendingReply<QDBusVariant> reply = *call;
                if (reply.isError()) {
                    qCDebug(lcAppearance)
                        << "No colour scheme from the desktop portal:" << reply.error().message();
                } else if (!m_changeHeard) {
                    setColorScheme(colorSchemeFrom(reply.value().variant()));
                }
                // An error is an answer too: it leaves the scheme as it is, but whoever waits for
                // answered() is released.
                markAnswered();
            });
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
