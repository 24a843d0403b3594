#pragma once

#include "providers/audio_provider.h"
#include "providers/settings_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QStringList>
#include <QtQml/qqmlregistration.h>
#include <chrono>

// The text-to-speech screen: typed text becomes a WAV file from the speech service, played
// through the shared audio controller. The speed is the settings store's; the voice choice is
// this screen's own and starts at "default" on every opening.
class TtsScreen : public QObject, public QQmlParserStatus {
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(
        SettingsProvider *settings READ settings WRITE setSettings NOTIFY dependenciesChanged)
    Q_PROPERTY(AudioProvider *audio READ audio WRITE setAudio NOTIFY dependenciesChanged)
    Q_PROPERTY(bool isGenerating READ isGenerating NOTIFY changed)
    Q_PROPERTY(QString audioPath READ audioPath NOTIFY changed)
    Q_PROPERTY(QString selectedVoice READ selectedVoice NOTIFY changed)
    Q_PROPERTY(QStringList voiceItems READ voiceItems NOTIFY changed)
    Q_PROPERTY(int selectedVoiceIndex READ selectedVoiceIndex NOTIFY changed)
    Q_PROPERTY(QString speedText READ speedText NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(double durationMs READ durationMs NOTIFY changed)
    Q_PROPERTY(double positionMs READ positionMs NOTIFY changed)
    Q_PROPERTY(QString positionText READ positionText NOTIFY changed)
    Q_PROPERTY(QString durationText READ durationText NOTIFY changed)

public:
    explicit TtsScreen(QObject *parent = nullptr);

    SettingsProvider *settings() const { return m_settings; }
    void setSettings(SettingsProvider *settings);
    AudioProvider *audio() const { return m_audio; }
    void setAudio(AudioProvider *audio);

    bool isGenerating() const { return m_isGenerating; }
    QString audioPath() const { return m_audioPath; }
    QString selectedVoice() const { return m_selectedVoice; }
    // What the voice drop-down offers: the service's voices, or the current choice alone when
    // the service offers none, so that the field never shows an empty choice.
    QStringList voiceItems() const;
    int selectedVoiceIndex() const { return int(voiceItems().indexOf(m_selectedVoice)); }
    QString speedText() const;

    bool isPlaying() const;
    // The seek bar's range and value in whole milliseconds; the value stays within the range.
    double durationMs() const;
    double positionMs() const;
    QString positionText() const;
    QString durationText() const;

    void classBegin() override {}
    // Opening the screen fetches the voices, without waiting for them.
    void componentComplete() override;

    QCoro::Task<> loadVoices();
    QCoro::Task<> synthesize(QString text);

    // The user has left the screen; outcomes that arrive from now on are dropped.
    Q_INVOKABLE void close() { m_shown = false; }
    bool shown() const { return m_shown; }

    Q_INVOKABLE void requestSynthesis(const QString &text);
    Q_INVOKABLE void selectVoice(const QString &voice);
    Q_INVOKABLE void chooseSpeed(double speed);
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void stopPlayback();
    Q_INVOKABLE void seekTo(double positionMs);

    // Minutes and seconds of a span, "mm:ss"; hours are dropped.
    static QString formatDuration(std::chrono::microseconds span);

signals:
    void changed();
    void dependenciesChanged();
    void transientMessage(const QString &text);

private:
    std::chrono::microseconds duration() const;
    std::chrono::microseconds position() const;

    QPointer<SettingsProvider> m_settings;
    QPointer<AudioProvider> m_audio;

    bool m_isGenerating = false;
    QString m_audioPath;
    QStringList m_voices{QStringLiteral("default")};
    QString m_selectedVoice = QStringLiteral("default");
    bool m_shown = true;
};
