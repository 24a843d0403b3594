#pragma once

#include <QDBusConnection>
#include <QObject>

class QDBusVariant;

// The desktop's light or dark style preference, as the XDG desktop portal publishes it
// (org.freedesktop.portal.Settings: "color-scheme" in "org.freedesktop.appearance"). It is read
// once at start and then followed through the portal's SettingChanged signal. Without a portal,
// or until it answers, there is no preference.
class AppearancePortal : public QObject {
    Q_OBJECT

public:
    // The portal's own values.
    enum class ColorScheme : uint { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

    explicit AppearancePortal(const QDBusConnection &bus, QObject *parent = nullptr);
    ColorScheme colorScheme() const { return m_colorScheme; }
    // Whether the portal has told its preference, or that it has none; also when there is no
    // bus to ask.
    bool hasAnswered() const { return m_answered; }

signals:
    void colorSchemeChanged();
    void answered();

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    void setColorScheme(ColorScheme colorScheme);
    void markAnswered();

    ColorScheme m_colorScheme = ColorScheme::NoPreference;
    // A change announced before the first read is answered is newer than that answer.
    bool m_changeHeard = false;
    bool m_answered = false;
};
