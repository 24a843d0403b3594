#pragma once

#include "history/history_store.h"
#include "providers/settings_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The settings screen. It keeps nothing of its own: it shows the settings store's values, calls
// its setters, opens the maker's pages and clears the history.
class SettingsScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SettingsProvider *settings READ settings WRITE setSettings NOTIFY changed)
    Q_PROPERTY(HistoryStore *history READ history WRITE setHistory NOTIFY changed)
    Q_PROPERTY(QStringList languageLabels READ languageLabels CONSTANT)
    Q_PROPERTY(int languageIndex READ languageIndex NOTIFY changed)
    Q_PROPERTY(QString languageText READ languageText NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    Q_PROPERTY(QString websiteDomain READ websiteDomain CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)

public:
    explicit SettingsScreen(QObject *parent = nullptr);

    SettingsProvider *settings() const { return m_settings; }
    void setSettings(SettingsProvider *settings);
    HistoryStore *history() const { return m_history; }
    void setHistory(HistoryStore *history);

    static QStringList languageLabels();
    static QStringList languageCodes();
    // The stored language's place in the table, or -1 for a code the table does not hold.
    int languageIndex() const;
    // The stored language's label; an unknown code is shown as it is.
    QString languageText() const;
    QString speedText() const;
    static QString websiteDomain();
    static QString versionText();
    static QUrl websiteUrl();
    static QUrl privacyPolicyUrl();
    // The privacy-policy page of the site at `website`.
    static QUrl privacyPolicyUrl(QUrl website);

    Q_INVOKABLE void chooseThemeMode(SettingsProvider::ThemeMode mode);
    Q_INVOKABLE void chooseSttUrl(const QString &url);
    Q_INVOKABLE void chooseTtsUrl(const QString &url);
    Q_INVOKABLE void chooseSpeed(double speed);
    Q_INVOKABLE void chooseLanguage(int index);
    Q_INVOKABLE void chooseKeepHistory(bool keep);
    // Removes every history entry, once the user has confirmed; the audio files stay.
    QCoro::Task<> clearHistory();
    Q_INVOKABLE void requestClearHistory();
    Q_INVOKABLE void openWebsite();
    Q_INVOKABLE void openPrivacyPolicy();

signals:
    void changed();
    void transientMessage(const QString &text);

private:
    static void openLink(const QUrl &url);
    static QCoro::Task<> openInBrowser(QUrl url);

    QPointer<SettingsProvider> m_settings;
    QPointer<HistoryStore> m_history;
};
