#pragma once

#include "providers/settings_provider.h"
#include "screens/audio_input_screen.h"
#include "services/transcript.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The speech-to-text screen: a recording or a chosen audio file goes to the speech service with
// the stored language, and the transcript is shown. Recording belongs to the shared audio
// controller, so a recording started elsewhere shows here and can be stopped here.
class SttScreen : public AudioInputScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(
        SettingsProvider *settings READ settings WRITE setSettings NOTIFY dependenciesChanged)
    Q_PROPERTY(QString transcription READ transcription NOTIFY changed)
    Q_PROPERTY(bool isTranscribing READ isTranscribing NOTIFY changed)
    Q_PROPERTY(QString selectedFile READ selectedFileText NOTIFY changed)
    Q_PROPERTY(QString selectedFileName READ selectedFileName NOTIFY changed)
    // Which export formats this transcript cannot give, and why; empty when it can give all.
    Q_PROPERTY(QString exportLimit READ exportLimit NOTIFY changed)

public:
    explicit SttScreen(QObject *parent = nullptr);

    SettingsProvider *settings() const { return m_settings; }
    void setSettings(SettingsProvider *settings);

    QString transcription() const { return m_transcription; }
    bool isTranscribing() const { return m_isTranscribing; }
    std::optional<QString> selectedFile() const { return m_selectedFile; }
    QString selectedFileText() const { return m_selectedFile.value_or(QString()); }
    QString selectedFileName() const;
    QString exportLimit() const;

    // Starts a recording, or stops the running one and transcribes it.
    QCoro::Task<> recordAndTranscribe();
    QCoro::Task<> transcribeFile(QString path);
    // Saves the transcript where the user chooses, in the format chosen.
    QCoro::Task<> exportTranscription();

    Q_INVOKABLE void requestRecordAndTranscribe();
    // Sends the file chosen or dropped, which "Transcribe" stands for.
    Q_INVOKABLE void requestTranscribeSelectedFile();
    Q_INVOKABLE void copyTranscription() const;
    Q_INVOKABLE void requestExport();

protected:
    bool isBusy() const override { return m_isTranscribing; }
    void takeInput(const QString &path) override;

private:
    QPointer<SettingsProvider> m_settings;

    QString m_transcription;
    Transcript m_transcript;
    QString m_transcribedFile;
    bool m_isTranscribing = false;
    std::optional<QString> m_selectedFile;
};
