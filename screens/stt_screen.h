#pragma once

#include "audio_provider.h"
#include "settings_provider.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The speech-to-text screen: a recording or a chosen audio file goes to the speech service with
// the stored language, and the transcript is shown. Recording belongs to the shared audio
// controller, so a recording started elsewhere shows here and can be stopped here.
class SttScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        SettingsProvider *settings READ settings WRITE setSettings NOTIFY dependenciesChanged)
    Q_PROPERTY(AudioProvider *audio READ audio WRITE setAudio NOTIFY dependenciesChanged)
    Q_PROPERTY(QString transcription READ transcription NOTIFY changed)
    Q_PROPERTY(bool isTranscribing READ isTranscribing NOTIFY changed)
    Q_PROPERTY(QString selectedFile READ selectedFileText NOTIFY changed)
    Q_PROPERTY(QString selectedFileName READ selectedFileName NOTIFY changed)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool isChoosingFile READ isChoosingFile NOTIFY changed)

public:
    explicit SttScreen(QObject *parent = nullptr);

    SettingsProvider *settings() const { return m_settings; }
    void setSettings(SettingsProvider *settings);
    AudioProvider *audio() const { return m_audio; }
    void setAudio(AudioProvider *audio);

    QString transcription() const { return m_transcription; }
    bool isTranscribing() const { return m_isTranscribing; }
    std::optional<QString> selectedFile() const { return m_selectedFile; }
    QString selectedFileText() const { return m_selectedFile.value_or(QString()); }
    QString selectedFileName() const;
    bool isRecording() const;
    // The file-open dialog is open; the screen waits for its answer.
    bool isChoosingFile() const { return m_isChoosingFile; }

    // Starts a recording, or stops the running one and transcribes it.
    QCoro::Task<> recordAndTranscribe();
    // Lets the user choose the file that "Transcribe" sends; starts nothing.
    QCoro::Task<> pickFile();
    QCoro::Task<> transcribeFile(QString path);

    // The user has left the screen; outcomes that arrive from now on are dropped.
    Q_INVOKABLE void close() { m_shown = false; }
    bool shown() const { return m_shown; }

    Q_INVOKABLE void requestRecordAndTranscribe();
    Q_INVOKABLE void requestPickFile();
    Q_INVOKABLE void requestTranscribeSelectedFile();
    // Files dropped on the screen: one audio file becomes the chosen file, as if chosen in the
    // dialog; anything else is refused with a message and changes nothing.
    Q_INVOKABLE void dropFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void copyTranscription() const;

signals:
    void changed();
    void dependenciesChanged();
    void transientMessage(const QString &text);

private:
    // Neither a transcription nor the file dialog is running, so the chosen file may change.
    bool takesNewInput() const;

    QPointer<SettingsProvider> m_settings;
    QPointer<AudioProvider> m_audio;

    QString m_transcription;
    bool m_isTranscribing = false;
    bool m_isChoosingFile = false;
    std::optional<QString> m_selectedFile;
    bool m_shown = true;
};
