#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AudioProvider;
class HistoryStore;
class SettingsProvider;
Q_MOC_INCLUDE("audio_provider.h")
Q_MOC_INCLUDE("history_store.h")
Q_MOC_INCLUDE("settings_provider.h")

// The root composition: the shared state objects of the run and the history, each created on its
// first request and released with the root, and the frame's transient-message channel.
class OrvalinApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(SettingsProvider *settings READ settings CONSTANT)
    Q_PROPERTY(AudioProvider *audio READ audio CONSTANT)
    Q_PROPERTY(HistoryStore *history READ history CONSTANT)

public:
    explicit OrvalinApp(QObject *parent = nullptr);
    ~OrvalinApp() override;

    // Created with its defaults and its load started, not awaited, on the first request.
    SettingsProvider *settings();
    // Created on the first request only, so screens that never ask set up no audio devices.
    AudioProvider *audio();
    bool hasAudio() const { return m_audio != nullptr; }
    // Created and opened on the first request; what it has to tell the user is shown once.
    HistoryStore *history();

    // Shows a short text at the bottom of the window for about four seconds.
    Q_INVOKABLE void showMessage(const QString &text);
    // Shows a short text with one action, such as "Undo". What becomes of the offer comes back
    // under the number returned: actionTaken when the user takes it, offerEnded when it goes
    // unused. A new offer ends the one before, so only the latest can be taken.
    Q_INVOKABLE int offerAction(const QString &text, const QString &actionText);
    // Whoever made the offer can no longer act on it: it is taken off the window.
    Q_INVOKABLE void withdrawOffer(int offer);
    // The message bar's reports.
    Q_INVOKABLE void reportActionTaken(int offer) { emit actionTaken(offer); }
    Q_INVOKABLE void reportOfferEnded(int offer) { emit offerEnded(offer); }

signals:
    void messageRequested(const QString &text);
    void actionOffered(const QString &text, const QString &actionText, int offer);
    void offerWithdrawn(int offer);
    void actionTaken(int offer);
    void offerEnded(int offer);

private:
    AudioProvider *m_audio = nullptr;
    SettingsProvider *m_settings = nullptr;
    HistoryStore *m_history = nullptr;
    int m_lastOffer = 0;
};
