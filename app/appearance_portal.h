#pragma once

#include <QDBusConnection>
#include <QObject>
#include <functional>
#include <thread>

class QDBusError;
class QDBusVariant;

// The desktop's light or dark style preference, as the XDG desktop portal publishes it
// (org.freedesktop.portal.Settings: "color-scheme" in "org.freedesktop.appearance"). It is read
// once at start and then followed through the portal's SettingChanged signal. Without a portal,
// or until it answers, there is no preference. The bus is asked on a thread of the portal's own,
// so that making one never waits for the bus.
class AppearancePortal : public QObject {
    Q_OBJECT

public:
    // The portal's own values.
    enum class ColorScheme : uint { NoPreference = 0, PreferDark = 1, PreferLight = 2 };

    // On the session bus.
    explicit AppearancePortal(QObject *parent = nullptr);
    explicit AppearancePortal(const QDBusConnection &bus, QObject *parent = nullptr);
    ~AppearancePortal() override;
    ColorScheme colorScheme() const { return m_colorScheme; }
    // Whether the portal has told its preference, or that it has none; also when there is no
    // bus to ask.
    bool hasAnswered() const { return m_answered; }

signals:
    void colorSchemeChanged();
    void answered();

private slots:
    void onSettingChanged(const QString &group, const QString &key, const QDBusVariant &value);
    void onRead(const QDBusVariant &value);
    void onReadFailed(const QDBusError &error);

private:
    AppearancePortal(std::function<QDBusConnection()> bus, QObject *parent);
    // On the asking thread.
    void ask(QDBusConnection bus);
    void setColorScheme(ColorScheme colorScheme);
    void markAnswered();

    ColorScheme m_colorScheme = ColorScheme::NoPreference;
    // A change announced before the first read is answered is newer than that answer.
    bool m_changeHeard = false;
    bool m_answered = false;
    // Last, so that it is joined before the rest goes.
    std::jthread m_asking;
};
