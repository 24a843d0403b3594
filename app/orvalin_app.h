#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AudioProvider;
class SettingsProvider;
Q_MOC_INCLUDE("audio_provider.h")
Q_MOC_INCLUDE("settings_provider.h")

// The root composition: the two shared state objects of the run, each created on its first
// request and released with the root, and the frame's transient-message channel.
class OrvalinApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(SettingsProvider *settings READ settings CONSTANT)
    Q_PROPERTY(AudioProvider *audio READ audio CONSTANT)

public:
    explicit OrvalinApp(QObject *parent = nullptr);
    ~OrvalinApp() override;

    // Created with its defaults and its load started, not awaited, on the first request.
    SettingsProvider *settings();
    // Created on the first request only, so screens that never ask set up no audio devices.
    AudioProvider *audio();
    bool hasAudio() const { return m_audio != nullptr; }

    // Shows a short text at the bottom of the window for about four seconds.
    Q_INVOKABLE void showMessage(const QString &text);

signals:
    void messageRequested(const QString &text);

private:
    AudioProvider *m_audio = nullptr;
    SettingsProvider *m_settings = nullptr;
};
