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

signals:
    void messageRequested(const QString &text);

private:
    AudioProvider *m_audio = nullptr;
    SettingsProvider *m_settings = nullptr;
    HistoryStore *m_history = nullptr;
};
