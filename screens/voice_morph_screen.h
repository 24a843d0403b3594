#pragma once

#include "audio_provider.h"
#include "voice_effect.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <optional>

// The voice morph screen: a recorded or chosen file, one of six effects, and after a second's
// processing the result, which is the input file itself, played through the shared controller.
class VoiceMorphScreen : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AudioProvider *audio READ audio WRITE setAudio NOTIFY dependenciesChanged)
    Q_PROPERTY(QString selectedEffect READ selectedEffect NOTIFY changed)
    Q_PROPERTY(QString inputPath READ inputPathText NOTIFY changed)
    Q_PROPERTY(QString inputFileName READ inputFileName NOTIFY changed)
    Q_PROPERTY(QString outputPath READ outputPathText NOTIFY changed)
    Q_PROPERTY(bool isProcessing READ isProcessing NOTIFY changed)
    Q_PROPERTY(QVariantList effects READ effectList CONSTANT)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(bool isChoosingFile READ isChoosingFile NOTIFY changed)

public:
    explicit VoiceMorphScreen(QObject *parent = nullptr);

    AudioProvider *audio() const { return m_audio; }
    void setAudio(AudioProvider *audio);

    QString selectedEffect() const { return m_selectedEffect; }
    std::optional<QString> inputPath() const { return m_inputPath; }
    QString inputPathText() const { return m_inputPath.value_or(QString()); }
    QString inputFileName() const;
    std::optional<QString> outputPath() const { return m_outputPath; }
    QString outputPathText() const { return m_outputPath.value_or(QString()); }
    bool isProcessing() const { return m_isProcessing; }
    QList<VoiceEffect> effects() const { return m_effects; }
    QVariantList effectList() const;
    bool isRecording() const;
    bool isPlaying() const;
    // The file-open dialog is open; the screen waits for its answer.
    bool isChoosingFile() const { return m_isChoosingFile; }

    // Starts a recording, or stops the running one and takes it as the input.
    QCoro::Task<> recordAndMorph();
    QCoro::Task<> pickFile();
    QCoro::Task<> applyEffect();

    // The user has left the screen; outcomes that arrive from now on are dropped.
    Q_INVOKABLE void close() { m_shown = false; }
    bool shown() const { return m_shown; }

    Q_INVOKABLE void selectEffect(const QString &id);
    Q_INVOKABLE void requestRecordAndMorph();
    Q_INVOKABLE void requestPickFile();
    Q_INVOKABLE void requestApplyEffect();
    // Files dropped on the screen: one audio file becomes the input, as if chosen in the dialog;
    // anything else is refused with a message and changes nothing.
    Q_INVOKABLE void dropFiles(const QList<QUrl> &urls);
    Q_INVOKABLE void togglePlayback();
    Q_INVOKABLE void stopPlayback();

signals:
    void changed();
    void dependenciesChanged();
    void transientMessage(const QString &text);

private:
    // Neither processing nor the file dialog is running, so the input may change.
    bool takesNewInput() const;
    void takeInput(const QString &path);

    QPointer<AudioProvider> m_audio;

    QString m_selectedEffect = QStringLiteral("robot");
    std::optional<QString> m_inputPath;
    std::optional<QString> m_outputPath;
    bool m_isProcessing = false;
    bool m_isChoosingFile = false;
    bool m_shown = true;
    const QList<VoiceEffect> m_effects = VoiceEffect::all();
};
