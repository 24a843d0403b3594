/*
 * Connects the settings page to the shared settings and history objects, both held as QPointers
 * that may be null. Choices go straight to the settings provider, whose change signal is relayed
 * as this screen's own, so the getters are read again. Clearing the history and opening links run
 * as coroutines: the first reports its outcome to the user, the second only to the log.
 */
#include "screens/settings_screen.h"

#include "build_config.h"
#include "platform/errors.h"
#include "platform/fire_and_log.h"
#include "platform/plugin_registry.h"
#include "platform/url_opener.h"
#include "screens/observed_state.h"
#include "screens/screen_log.h"
#include "screens/speed_text.h"

namespace {
struct Language {
    const char *label;
    const char *code;
};

// Labels and codes are both built from this table in order, so one index serves both. The code is
// what gets stored, so reordering rows does not change a saved choice.
constexpr Language languages[] = {
    {"English", "en"},  {"Spanish", "es"}, {"French", "fr"}, {"German", "de"}, {"Chinese", "zh"},
    {"Japanese", "ja"}, {"Korean", "ko"},  {"Arabic", "ar"}, {"Urdu", "ur"},   {"Hindi", "hi"},
};
} // namespace

SettingsScreen::SettingsScreen(QObject *parent)
    : QObject(parent) {
}

void SettingsScreen::setSettings(SettingsProvider *settings) {
    if (!observeState(m_settings, settings, this, &SettingsScreen::changed))
        return;
    emit changed();
}

void SettingsScreen::setHistory(HistoryStore *history) {
    if (m_history == history)
        return;
    // Unlike the settings, the history's own changes are not relayed; only replacing the object
    // announces a change.
    m_history = history;
    emit changed();
}

QStringList SettingsScreen::languageLabels() {
    QStringList labels;
    for (const Language &language : languages)
        labels.append(QString::fromLatin1(language.label));
    return labels;
}

QStringList SettingsScreen::languageCodes() {
    QStringList codes;
    for (const Language &language : languages)
        codes.append(QString::fromLatin1(language.code));
    return codes;
}

int SettingsScreen::languageIndex() const {
    // A stored "fr" gives 2; indexOf itself gives -1 for an unknown code.
    return m_settings ? int(languageCodes().indexOf(m_settings->language())) : -1;
}

QString SettingsScreen::languageText() const {
    const int index = languageIndex();
    if (index >= 0)
        return languageLabels().at(index);
    return m_settings ? m_settings->language() : QString();
}

QString SettingsScreen::speedText() const {
    // The leading :: is needed because this member hides the free function of the same name.
    return m_settings ? ::speedText(m_settings->ttsSpeed()) : QString();
}

QString SettingsScreen::websiteDomain() {
    return websiteUrl().host();
}

QString SettingsScreen::versionText() {
    return u'v' + QString::fromLatin1(BuildConfig::version)
           + QStringLiteral(" • Built by Halvesta");
}

QUrl SettingsScreen::websiteUrl() {
    return QUrl(QString::fromUtf8(BuildConfig::websiteUrl));
}

QUrl SettingsScreen::privacyPolicyUrl() {
    return privacyPolicyUrl(websiteUrl());
}

QUrl SettingsScreen::privacyPolicyUrl(QUrl website) {
    // Joined as paths, so a website address written with a trailing "/" gives no "//".
    QString path = website.path();
    // A path of "/app//" is cut to "/app" and becomes "/app/en/privacy"; a bare "/" is cut to
    // nothing and gives "/en/privacy".
    while (path.endsWith(u'/'))
        path.chop(1);
    website.setPath(path + QStringLiteral("/en/privacy"));
    return website;
}

void SettingsScreen::chooseThemeMode(SettingsProvider::ThemeMode mode) {
    if (m_settings && m_settings->themeMode() != mode)
        m_settings->setThemeMode(mode);
}

void SettingsScreen::chooseSttUrl(const QString &url) {
    if (m_settings)
        m_settings->setSttUrl(url);
}

void SettingsScreen::chooseTtsUrl(const QString &url) {
    if (m_settings)
        m_settings->setTtsUrl(url);
}

void SettingsScreen::chooseSpeed(double speed) {
    if (m_settings)
        m_settings->setTtsSpeed(speed);
}

void SettingsScreen::chooseKeepHistory(bool keep) {
    if (m_settings)
        m_settings->setKeepHistory(keep);
}

QCoro::Task<> SettingsScreen::clearHistory() {
    if (!m_history)
        co_return;
    // The screen may be destroyed while the clearing runs, so after the await only this guarded
    // pointer is used, not the members.
    QPointer<SettingsScreen> self(this);
    QString message = QStringLiteral("History cleared");
    try {
        co_await m_history->clear();
    } catch (const std::exception &error) {
        message = QStringLiteral("Could not clear history: ") + errorText(error);
    }
    if (self)
        emit self->transientMessage(message);
}

void SettingsScreen::requestClearHistory() {
    fireAndLog(clearHistory(), lcScreens, QStringLiteral("Clearing the history"));
}

void SettingsScreen::chooseLanguage(int index) {
    // Also drops the -1 that languageIndex() gives for an unknown code, leaving the stored
    // language as it was.
    if (m_settings && index >= 0 && index < languageCodes().size())
        m_settings->setLanguage(languageCodes().at(index));
}

void SettingsScreen::openWebsite() {
    openLink(websiteUrl());
}

void SettingsScreen::openPrivacyPolicy() {
    openLink(privacyPolicyUrl());
}

void SettingsScreen::openLink(const QUrl &url) {
    // Nobody waits for a link: whatever goes wrong is only logged.
    fireAndLog(openInBrowser(url), lcScreens, QStringLiteral("Opening ") + url.toString());
}

// The address is taken by value: the coroutine can outlive the caller's temporary, and a reference
// would then dangle.
QCoro::Task<> SettingsScreen::openInBrowser(QUrl url) {
    const auto opener = PluginRegistry::instance().create<UrlOpener>();
    // A refusal is turned into an exception so that it reaches the log the same way as other
    // failures.
    if (!co_await opener->openUrl(url))
        throw PlatformError(QStringLiteral("no application opened it"));
}
