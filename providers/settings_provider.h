#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class PreferenceStore;

// The user settings (the service and voice settings, and whether history is kept), kept in the
// platform's preference store. Fields change at once; the change is announced only after it has
// been stored. Failures no caller handles go to the log.
class SettingsProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The settings store is owned by OrvalinApp")
    Q_PROPERTY(ThemeMode themeMode READ themeMode NOTIFY changed)
    Q_PROPERTY(QString sttUrl READ sttUrl NOTIFY changed)
    Q_PROPERTY(QString ttsUrl READ ttsUrl NOTIFY changed)
    Q_PROPERTY(QString language READ language NOTIFY changed)
    Q_PROPERTY(QString ttsVoice READ ttsVoice NOTIFY changed)
    Q_PROPERTY(double ttsSpeed READ ttsSpeed NOTIFY changed)
    Q_PROPERTY(bool keepHistory READ keepHistory NOTIFY changed)
    Q_PROPERTY(bool loaded READ loaded NOTIFY loadedChanged)
    Q_PROPERTY(QString defaultSttUrl READ defaultSttUrl CONSTANT)
    Q_PROPERTY(QString defaultTtsUrl READ defaultTtsUrl CONSTANT)

public:
    enum class ThemeMode { System, Light, Dark };
    Q_ENUM(ThemeMode)

    using StoreSource = std::function<std::shared_ptr<PreferenceStore>()>;

    // Takes the platform's store from the plugin registry when first needed.
    explicit SettingsProvider(QObject *parent = nullptr);
    explicit SettingsProvider(StoreSource storeSource, QObject *parent = nullptr);
    ~SettingsProvider() override;

    // Loads the stored settings; never throws (a failed load is logged and keeps the defaults).
    QCoro::Task<> init();

    ThemeMode themeMode() const { return m_themeMode; }
    QString sttUrl() const { return m_sttUrl; }
    QString ttsUrl() const { return m_ttsUrl; }
    QString language() const { return m_language; }
    QString ttsVoice() const { return m_ttsVoice; }
    double ttsSpeed() const { return m_ttsSpeed; }
    // Whether finished work is recorded in the history; existing entries stay either way.
    bool keepHistory() const { return m_keepHistory; }
    // Whether init() has read the stored settings, or failed to and kept the defaults.
    bool loaded() const { return m_loaded; }

    static QString defaultSttUrl();
    static QString defaultTtsUrl();

    // Each sets the field at once, then stores it and announces; a failed write is logged.
    Q_INVOKABLE void setThemeMode(SettingsProvider::ThemeMode mode);
    Q_INVOKABLE void setSttUrl(const QString &url);
    Q_INVOKABLE void setTtsUrl(const QString &url);
    Q_INVOKABLE void setLanguage(const QString &language);
    Q_INVOKABLE void setTtsSpeed(double speed);
    Q_INVOKABLE void setKeepHistory(bool keep);

signals:
    void changed();
    void loadedChanged();

private:
    // Throws when the store cannot be opened or this provider went away meanwhile.
    QCoro::Task<std::shared_ptr<PreferenceStore>> obtainStore();
    QCoro::Task<> load();
    QCoro::Task<> persist(QString key, std::function<QCoro::Task<>(PreferenceStore &)> write);

    StoreSource m_storeSource;
    std::shared_ptr<PreferenceStore> m_store;

    bool m_loaded = false;
    ThemeMode m_themeMode = ThemeMode::System;
    QString m_sttUrl = defaultSttUrl();
    QString m_ttsUrl = defaultTtsUrl();
    QString m_language = QStringLiteral("en");
    QString m_ttsVoice = QStringLiteral("default");
    double m_ttsSpeed = 1.0;
    bool m_keepHistory = true;
};
