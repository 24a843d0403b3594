/*
 * Holds the user's settings in memory, fills them from a key-value store and writes changes back.
 * init() runs load() and reports completion even if that failed; a setter changes its field at
 * once, then gives persist() a write to perform on a later turn of the event loop. Both routes get
 * the store from obtainStore(), which creates it on first use. The two service URLs are also
 * assigned to ApiService, both on loading and on setting.
 */
#include "providers/settings_provider.h"

#include "build_config.h"
#include "platform/errors.h"
#include "platform/plugin_registry.h"
#include "platform/preference_store.h"
#include "services/api_service.h"

#include <QCoroTimer>
#include <QLoggingCategory>
#include <QPointer>
#include <chrono>

Q_LOGGING_CATEGORY(lcSettings, "orvalin.settings")

namespace {
// These names are the stored format: after renaming one, the value under the old name is no longer
// found and the fallback applies.
const QString themeModeKey = QStringLiteral("themeMode");
const QString sttUrlKey = QStringLiteral("sttUrl");
const QString ttsUrlKey = QStringLiteral("ttsUrl");
const QString languageKey = QStringLiteral("language");
const QString ttsVoiceKey = QStringLiteral("ttsVoice");
const QString ttsSpeedKey = QStringLiteral("ttsSpeed");
const QString keepHistoryKey = QStringLiteral("keepHistory");

// setThemeMode() stores the enumerator's number, so the enumerators' order must not change. A
// stored -1 or 3 throws.
SettingsProvider::ThemeMode themeModeFromIndex(qint64 index) {
    if (index < 0 || index > 2)
        throw RangeError(QStringLiteral("Stored theme mode %1 is not 0, 1 or 2").arg(index));
    return static_cast<SettingsProvider::ThemeMode>(index);
}
} // namespace

// The registry is asked only when the store is first needed, so this object can be built before
// the host registers its services.
SettingsProvider::SettingsProvider(QObject *parent)
    : SettingsProvider([] { return PluginRegistry::instance().create<PreferenceStore>(); },
                       parent) {
}

SettingsProvider::SettingsProvider(StoreSource storeSource, QObject *parent)
    : QObject(parent)
    , m_storeSource(std::move(storeSource)) {
}

SettingsProvider::~SettingsProvider() = default;

QString SettingsProvider::defaultSttUrl() {
    return QString::fromUtf8(BuildConfig::defaultSttUrl);
}

QString SettingsProvider::defaultTtsUrl() {
    return QString::fromUtf8(BuildConfig::defaultTtsUrl);
}

QCoro::Task<std::shared_ptr<PreferenceStore>> SettingsProvider::obtainStore() {
    // The store is always reached on a later turn of the event loop, so the first frame is
    // built before it and the host has registered its services by then.
    QPointer<SettingsProvider> self(this);
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!self)
        throw PlatformError(QStringLiteral("The settings store was closed"));
    // Callers waiting at the same time share one store, since the second finds it set. If the
    // source throws, the member stays empty and the next call asks again.
    if (!m_store)
        m_store = m_storeSource();
    // Held here as well: the provider, and with it its hold on the store, may go while it opens.
    const std::shared_ptr<PreferenceStore> store = m_store;
    // Awaited on each call: it completes at once when the store is open, and otherwise retries
    // after an earlier failure.
    co_await store->open();
    if (!self)
        throw PlatformError(QStringLiteral("The settings store was closed"));
    co_return store;
}

QCoro::Task<> SettingsProvider::init() {
    // A load may fail because this provider went away meanwhile.
    QPointer<SettingsProvider> self(this);
    try {
        co_await load();
    } catch (const std::exception &error) {
        qCWarning(lcSettings) << "Loading the settings failed; using the defaults:"
                              << errorText(error);
    }
    // Reported after a failed load too, so that whoever waits for the settings can go on with the
    // defaults.
    if (self) {
        m_loaded = true;
        emit loadedChanged();
    }
}

QCoro::Task<> SettingsProvider::load() {
    // Resumed straight from obtainStore(), which has seen this provider still there.
    const std::shared_ptr<PreferenceStore> store = co_await obtainStore();

    // An out-of-range theme mode ends the load here, before any field has changed.
    m_themeMode = themeModeFromIndex(store->readInt(themeModeKey).value_or(0));
    // An absent or unreadable value keeps what the field holds now.
    m_sttUrl = store->readString(sttUrlKey).value_or(m_sttUrl);
    m_ttsUrl = store->readString(ttsUrlKey).value_or(m_ttsUrl);
    m_language = store->readString(languageKey).value_or(m_language);
    m_ttsVoice = store->readString(ttsVoiceKey).value_or(m_ttsVoice);
    m_ttsSpeed = store->readDouble(ttsSpeedKey).value_or(m_ttsSpeed);
    // Absent counts as 1, so history is kept unless a 0 was stored.
    m_keepHistory = store->readInt(keepHistoryKey).value_or(1) != 0;
    ApiService::sttBaseUrl = m_sttUrl;
    ApiService::ttsBaseUrl = m_ttsUrl;
    emit changed();
}

// The arguments are values because the setters return before the write happens. `write` stays in
// this coroutine's frame, and with it the captured string that writeString() receives by
// reference.
QCoro::Task<> SettingsProvider::persist(QString key,
                                        std::function<QCoro::Task<>(PreferenceStore &)> write) {
    QPointer<SettingsProvider> self(this);
    try {
        const std::shared_ptr<PreferenceStore> store = co_await obtainStore();
        co_await write(*store);
    } catch (const std::exception &error) {
        // The field keeps its new value for this run although it was not stored, and changed() is
        // not emitted.
        qCWarning(lcSettings) << "Storing" << key << "failed:" << errorText(error);
        co_return;
    }
    if (self)
        emit changed();
}

void SettingsProvider::setThemeMode(ThemeMode mode) {
    m_themeMode = mode;
    // The lambda captures the value, not this provider: it runs later, and two quick changes must
    // each write their own value.
    const auto index = static_cast<qint64>(mode);
    persist(themeModeKey,
            [index](PreferenceStore &store) { return store.writeInt(themeModeKey, index); });
}

void SettingsProvider::setSttUrl(const QString &url) {
    m_sttUrl = url;
    // Assigned before the write begins, so a failure to store does not hold the new URL back.
    ApiService::sttBaseUrl = url;
    persist(sttUrlKey, [url](PreferenceStore &store) { return store.writeString(sttUrlKey, url); });
}

void SettingsProvider::setTtsUrl(const QString &url) {
    m_ttsUrl = url;
    ApiService::ttsBaseUrl = url;
    persist(ttsUrlKey, [url](PreferenceStore &store) { return store.writeString(ttsUrlKey, url); });
}

void SettingsProvider::setLanguage(const QString &language) {
    m_language = language;
    persist(languageKey, [language](PreferenceStore &store) {
        return store.writeString(languageKey, language);
    });
}

void SettingsProvider::setTtsSpeed(double speed) {
    // The field changes immediately, but changed() follows only once the store has taken the
    // value.
    m_ttsSpeed = speed;
    persist(ttsSpeedKey,
            [speed](PreferenceStore &store) { return store.writeDouble(ttsSpeedKey, speed); });
}

void SettingsProvider::setKeepHistory(bool keep) {
    m_keepHistory = keep;
    persist(keepHistoryKey, [keep](PreferenceStore &store) {
        // The store has no boolean type; load() turns the number back with `!= 0`.
        return store.writeInt(keepHistoryKey, keep ? 1 : 0);
    });
}
