#include "host/plugins/preference_store_plugin.h"

#include "platform/errors.h"

#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <chrono>

namespace {
QCoro::Task<> nextTurn() {
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
}

// Qt reads zeros (left by a crash before the data reached the disk) and random bytes as keys
// of an INI file without complaint; a settings file is text, which never holds a zero byte.
bool holdsZeroBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains('\0');
}

QString statusText(QSettings::Status status) {
    return status == QSettings::FormatError ? QStringLiteral("the file is not a valid INI file")
                                            : QStringLiteral("the file cannot be accessed");
}
} // namespace

IniPreferenceStore::IniPreferenceStore(QString filePath)
    : m_filePath(std::move(filePath)) {
}

// Where QSettings keeps the user's settings of organization and application "Orvalin", found
// without opening the file: Qt tells only the first reader in a process that a file is damaged,
// so a QSettings opened here would hide the damage from the store.
QString IniPreferenceStore::defaultFilePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
           + QStringLiteral("/Orvalin/Orvalin.conf");
}

QCoro::Task<> IniPreferenceStore::open() {
    if (m_settings)
        co_return;
    const auto keepAlive = shared_from_this();
    co_await nextTurn();
    if (m_settings)
        co_return;
    const QFileInfo file(m_filePath);
    if (file.exists() && !file.isReadable())
        throw PlatformError(QStringLiteral("Cannot read preferences from ") + m_filePath);
    if (file.isFile() && holdsZeroBytes(m_filePath))
        throw PlatformError(QStringLiteral("Cannot open preferences ") + m_filePath + u": "
                            + statusText(QSettings::FormatError));
    auto settings = std::make_unique<QSettings>(m_filePath, QSettings::NativeFormat);
    if (settings->status() != QSettings::NoError)
        throw PlatformError(QStringLiteral("Cannot open preferences ") + m_filePath + u": "
                            + statusText(settings->status()));
    m_settings = std::move(settings);
}

// The INI format keeps no types: every value comes back as text and is read as the type asked
// for. A value that does not read as that type counts as absent.
std::optional<qint64> IniPreferenceStore::readInt(const QString &key) const {
    const QVariant value = m_settings ? m_settings->value(key) : QVariant();
    bool ok = false;
    const qint64 number = value.typeId() == QMetaType::QString ? value.toString().toLongLong(&ok)
                                                               : value.toLongLong(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<double> IniPreferenceStore::readDouble(const QString &key) const {
    const QVariant value = m_settings ? m_settings->value(key) : QVariant();
    bool ok = false;
    const double number =
        value.typeId() == QMetaType::QString ? value.toString().toDouble(&ok) : value.toDouble(&ok);
    return ok ? std::optional(number) : std::nullopt;
}

std::optional<QString> IniPreferenceStore::readString(const QString &key) const {
    const QVariant value = m_settings ? m_settings->value(key) : QVariant();
    if (value.typeId() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

QCoro::Task<> IniPreferenceStore::writeInt(const QString &key, qint64 value) {
    return write(key, value);
}

QCoro::Task<> IniPreferenceStore::writeDouble(const QString &key, double value) {
    return write(key, value);
}

QCoro::Task<> IniPreferenceStore::writeString(const QString &key, const QString &value) {
    return write(key, value);
}

QCoro::Task<> IniPreferenceStore::write(QString key, QVariant value) {
    if (!m_settings)
        throw PlatformError(QStringLiteral("The preference store is not open"));
    m_settings->setValue(key, value);
    const auto keepAlive = shared_from_this();
    // The file is written on a later turn, so a burst of changes costs one write per turn.
    co_await nextTurn();
    if (!m_settings)
        throw PlatformError(QStringLiteral("The preference store was closed"));
    m_settings->sync();
    if (m_settings->status() != QSettings::NoError) {
        const QString reason = statusText(m_settings->status());
        // Opened afresh by the next request, which tries the file again.
        m_settings.reset();
        throw PlatformError(QStringLiteral("Cannot store ") + key + u" in " + m_filePath + u": "
                            + reason);
    }
}

void PreferenceStorePlugin::registerWith(PluginRegistry::Registrar registrar) {
    // One store per run: opened once, its contents then held in memory.
    auto store = std::make_shared<IniPreferenceStore>(IniPreferenceStore::defaultFilePath());
    registrar.provide<PreferenceStore>([store] { return store; });
}
