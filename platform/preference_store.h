#pragma once

#include <QCoroTask>
#include <QString>
#include <optional>

// The platform's persistent key-value store. Opening may fail and is retried by the next caller;
// reads come from the in-memory contents, writes update them at once and complete when stored.
class PreferenceStore {
public:
    static constexpr const char *interfaceName = "PreferenceStore";
    virtual ~PreferenceStore() = default;

    // Completes at once when already open; throws PlatformError when the store cannot be opened.
    virtual QCoro::Task<> open() = 0;

    // Nothing when the key is absent or holds a value that does not read as that type.
    virtual std::optional<qint64> readInt(const QString &key) const = 0;
    virtual std::optional<double> readDouble(const QString &key) const = 0;
    virtual std::optional<QString> readString(const QString &key) const = 0;

    // Throw PlatformError when the platform could not store the value.
    virtual QCoro::Task<> writeInt(const QString &key, qint64 value) = 0;
    virtual QCoro::Task<> writeDouble(const QString &key, double value) = 0;
    virtual QCoro::Task<> writeString(const QString &key, const QString &value) = 0;
};
