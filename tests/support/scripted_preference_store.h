#pragma once

#include "platform/errors.h"
#include "platform/preference_store.h"

#include <QCoroSignal>
#include <QHash>
#include <QObject>
#include <QVariant>

// An in-memory preference store whose opening can be held back or made to fail, and whose
// writes can be held back (a slow disk) or made to fail, for the cases a real file cannot
// produce on demand.
class ScriptedPreferenceStore : public QObject, public PreferenceStore {
    Q_OBJECT
public:
    QHash<QString, QVariant> values;
    bool holdOpen = false;
    int failingOpens = 0;
    bool holdWrites = false;
    bool failWrites = false;
    int opens = 0;
    int completedWrites = 0;
    // Every write in the order it was asked for: key and value.
    QList<std::pair<QString, QVariant>> writeLog;

    void releaseOpen() {
        holdOpen = false;
        emit released();
    }
    void releaseWrites() {
        holdWrites = false;
        emit writesReleased();
    }

    QCoro::Task<> open() override {
        ++opens;
        if (holdOpen)
            co_await qCoro(this, &ScriptedPreferenceStore::released);
        if (failingOpens > 0) {
            --failingOpens;
            throw PlatformError(QStringLiteral("store unavailable"));
        }
    }
    std::optional<qint64> readInt(const QString &key) const override {
        return values.contains(key) ? std::optional(values.value(key).toLongLong()) : std::nullopt;
    }
    std::optional<double> readDouble(const QString &key) const override {
        return values.contains(key) ? std::optional(values.value(key).toDouble()) : std::nullopt;
    }
    std::optional<QString> readString(const QString &key) const override {
        return values.contains(key) ? std::optional(values.value(key).toString()) : std::nullopt;
    }
    QCoro::Task<> writeInt(const QString &key, qint64 value) override { return write(key, value); }
    QCoro::Task<> writeDouble(const QString &key, double value) override {
        return write(key, value);
    }
    QCoro::Task<> writeString(const QString &key, const QString &value) override {
        return write(key, value);
    }

signals:
    void released();
    void writesReleased();

private:
    QCoro::Task<> write(QString key, QVariant value) {
        values.insert(key, value);
        writeLog.append({key, value});
        if (holdWrites)
            co_await qCoro(this, &ScriptedPreferenceStore::writesReleased);
        ++completedWrites;
        if (failWrites)
            throw PlatformError(QStringLiteral("disk full"));
        co_return;
    }
};
