#pragma once

#include "platform/plugin_registry.h"
#include "platform/preference_store.h"

#include <QSettings>
#include <memory>

// Preferences in an INI file (~/.config/Orvalin/Orvalin.conf), one flat group of keys.
// Always owned by a shared_ptr: its operations hold on to the store until they have finished,
// so a caller may drop it while one is still running.
class IniPreferenceStore : public PreferenceStore,
                           public std::enable_shared_from_this<IniPreferenceStore> {
public:
    explicit IniPreferenceStore(QString filePath);

    QCoro::Task<> open() override;
    std::optional<qint64> readInt(const QString &key) const override;
    std::optional<double> readDouble(const QString &key) const override;
    std::optional<QString> readString(const QString &key) const override;
    QCoro::Task<> writeInt(const QString &key, qint64 value) override;
    QCoro::Task<> writeDouble(const QString &key, double value) override;
    QCoro::Task<> writeString(const QString &key, const QString &value) override;

    static QString defaultFilePath();

private:
    // By value: the coroutine outlives its callers' temporaries.
    QCoro::Task<> write(QString key, QVariant value);

    QString m_filePath;
    std::unique_ptr<QSettings> m_settings;
};

struct PreferenceStorePlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
