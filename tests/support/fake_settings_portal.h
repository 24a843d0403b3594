#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QObject>
#include <optional>

// The desktop portal's Settings interface, as far as the appearance goes. Read answers the
// colour scheme it holds wrapped in a second variant, as the real portal does, or the portal's
// NotFound error when it holds none; its answer can be held back and given later.
class FakeSettingsPortal : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

public:
    static constexpr auto appearance = "org.freedesktop.appearance";
    static constexpr auto colorSchemeKey = "color-scheme";

    FakeSettingsPortal(QDBusConnection bus, std::optional<uint> colorScheme)
        : m_bus(bus)
        , m_colorScheme(colorScheme) {
        m_bus.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals);
        m_bus.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
    }

    int reads() const { return m_reads; }
    void setColorScheme(std::optional<uint> colorScheme) { m_colorScheme = colorScheme; }
    void holdAnswers() { m_holding = true; }
    void answerHeldRead() { m_bus.send(m_held.createReply(QVariant::fromValue(answer()))); }
    void announce(const char *group, const char *key, uint value) {
        emit SettingChanged(QString::fromLatin1(group), QString::fromLatin1(key),
                            QDBusVariant(value));
    }

public slots:
    QDBusVariant Read(const QString &group, const QString &key) {
        ++m_reads;
        if (group != QLatin1String(appearance) || key != QLatin1String(colorSchemeKey)
            || !m_colorScheme) {
            sendErrorReply(QStringLiteral("org.freedesktop.portal.Error.NotFound"),
                           QStringLiteral("Requested setting not found"));
            return {};
        }
        if (m_holding) {
            setDelayedReply(true);
            m_held = message();
            return {};
        }
        return answer();
    }

signals:
    void SettingChanged(const QString &group, const QString &key, const QDBusVariant &value);

private:
    QDBusVariant answer() const {
        return QDBusVariant(QVariant::fromValue(QDBusVariant(*m_colorScheme)));
    }

    QDBusConnection m_bus;
    std::optional<uint> m_colorScheme;
    int m_reads = 0;
    bool m_holding = false;
    QDBusMessage m_held;
};
