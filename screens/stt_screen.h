#pragma once

#include "providers/settings_provider.h"
#include "screens/audio_input_screen.h"
#include "screens/transcript_segment_model.h"
#include "screens/transcription_progress.h"
#include "services/transcript.h"
#include "services/transcription_listener.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>

class CancelToken;

// The speech-to-text screen: a recording or a chosen audio file goes to the speech service with
// the stored language, and the transcript is shown. Recording belongs to the shared audio
// controller, so a recording started elsewhere shows here and can be stopped here. A long
// transcription shows its progress and can be cancelled; a timed transcript plays the
// transcribed file from any of its segments.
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
    Q_PROPERTY(QString progressText READ progressText NOTIFY progressChanged)
    Q_PROPERTY(bool progressDeterminate READ progressDeterminate NOTIFY progressChanged)
    Q_PROPERTY(double progressFraction READ progressFraction NOTIFY progressChanged)
    Q_PROPERTY(QString timeLeftText READ timeLeftText NOTIFY progressChanged)
    Q_PROPERTY(TranscriptSegmentModel *segments READ segments CONSTANT)
    Q_PROPERTY(bool playsTranscript READ playsTranscript NOTIFY playheadChanged)
    Q_PROPERTY(int playingSegment READ playingSegment NOTIFY playheadChanged)

public:
    explicit SttScreen(QObject *parent = nullptr);
    ~SttScreen() override;

    SettingsProvider *settings() const { return m_settings; }
    void setSettings(SettingsProvider *settings);

    QString transcription() const { return m_transcript.text; }
    bool isTranscribing() const { return m_isTranscribing; }
    std::optional<QString> selectedFile() const { return m_selectedFile; }
    QString selectedFileText() const { return m_selectedFile.value_or(QString()); }
    QString selectedFileName() const;
    QString exportLimit() const;

    QString progressText() const { return m_progress.text(); }
    bool progressDeterminate() const { return m_progress.determinate(); }
    double progressFraction() const { return m_progress.fraction(); }
    QString timeLeftText() const { return m_progress.timeLeft(); }

    TranscriptSegmentModel *segments() { return &m_segments; }
    // The transcribed file was played from one of its segments and has not been stopped.
    bool playsTranscript() const { return m_playsTranscript; }
    // The segment under the playhead while the transcribed file plays; -1 otherwise.
    int playingSegment() const { return m_playingSegment; }

    // Starts a recording, or stops the running one and transcribes it.
    QCoro::Task<> recordAndTranscribe();
    QCoro::Task<> transcribeFile(QString path);
    // Saves the transcript where the user chooses, in the format chosen.
    QCoro::Task<> exportTranscription();
    QCoro::Task<> playFromSegment(int row);
    QCoro::Task<> resumeTranscript();

    Q_INVOKABLE void requestRecordAndTranscribe();
    // Sends the file chosen or dropped, which "Transcribe" stands for.
    Q_INVOKABLE void requestTranscribeSelectedFile();
    Q_INVOKABLE void copyTranscription() const;
    Q_INVOKABLE void requestExport();
    // Ends the running transcription at once; the screen is ready again with its file.
    Q_INVOKABLE void cancelTranscription();
    Q_INVOKABLE void requestPlayFromSegment(int row);
    // Pauses the transcribed file, or plays it on from where it was paused.
    Q_INVOKABLE void toggleTranscriptPause();
    Q_INVOKABLE void stopTranscriptPlayback();

signals:
    void progressChanged();
    void playheadChanged();

protected:
    bool isBusy() const override { return m_isTranscribing; }
    void takeInput(const QString &path) override;
    void close() override;

private:
    TranscriptionListener progressListener();
    void followPlayhead();

    QPointer<SettingsProvider> m_settings;

    Transcript m_transcript;
    bool m_isTranscribing = false;
    std::optional<QString> m_selectedFile;

    TranscriptionProgress m_progress;
    std::shared_ptr<CancelToken> m_cancel;
    TranscriptSegmentModel m_segments;
    // The file whose transcript is shown, which its time buttons play.
    QString m_transcribedFile;
    bool m_playsTranscript = false;
    int m_playingSegment = -1;
};
