#pragma once

#include "screens/audio_input_screen.h"
#include "screens/morph_work.h"
#include "screens/voice_effect.h"

#include <QCoroTask>
#include <QFutureWatcher>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <algorithm>
#include <optional>

// The voice morph screen: a recorded or chosen file, one of six effects, and the result, a new
// WAV file of the input through the effect, made on a worker thread and played through the shared
// controller.
class VoiceMorphScreen : public AudioInputScreen {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString selectedEffect READ selectedEffect NOTIFY changed)
    Q_PROPERTY(QString inputPath READ inputPathText NOTIFY changed)
    Q_PROPERTY(QString inputFileName READ inputFileName NOTIFY changed)
    Q_PROPERTY(QString outputPath READ outputPathText NOTIFY changed)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY changed)
    Q_PROPERTY(bool showsProgress READ showsProgress NOTIFY changed)
    Q_PROPERTY(double progress READ progress NOTIFY changed)
    Q_PROPERTY(QVariantList effects READ effectList CONSTANT)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)

public:
    explicit VoiceMorphScreen(QObject *parent = nullptr);
    ~VoiceMorphScreen() override;

    QString selectedEffect() const { return m_selectedEffect; }
    std::optional<QString> inputPath() const { return m_inputPath; }
    QString inputPathText() const { return m_inputPath.value_or(QString()); }
    QString inputFileName() const;
    std::optional<QString> outputPath() const { return m_outputPath; }
    QString outputPathText() const { return m_outputPath.value_or(QString()); }
    bool isProcessing() const { return m_isProcessing; }
    // The input is long enough for its processing to show how far it is.
    bool showsProgress() const { return m_isProcessing && m_progress >= 0.0; }
    // From 0 to 1 while processing shows its progress.
    double progress() const { return std::max(m_progress, 0.0); }
    QList<VoiceEffect> effects() const { return m_effects; }
    QVariantList effectList() const;
    bool isPlaying() const;

    // Starts a recording, or stops the running one and takes it as the input.
    QCoro::Task<> recordAndMorph();
    QCoro::Task<> applyEffect();

    Q_INVOKABLE void selectEffect(const QString &id);
    Q_INVOKABLE void requestRecordAndMorph();
    Q_INVOKABLE void requestApplyEffect();
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void stopPlayback();
    // Leaving stops the processing, and its file is not kept.
    void close() override;

protected:
    bool isBusy() const override { return m_isProcessing; }
    void takeInput(const QString &path) override;

private:
    // The monitor hears the selected effect while this screen is shown, and nothing after.
    void followMonitoring();
    void stopMonitoring();

    QMetaObject::Connection m_monitoringFailure;
    QString m_selectedEffect = QStringLiteral("robot");
    std::optional<QString> m_inputPath;
    std::optional<QString> m_outputPath;
    bool m_isProcessing = false;
    // Below zero while the processing does not show its progress.
    double m_progress = -1.0;
    MorphWork m_work;
    // Carries the work's progress to this thread.
    QFutureWatcher<MorphOutcome> m_progressWatcher;
    const QList<VoiceEffect> m_effects = VoiceEffect::all();
};
