#pragma once

#include "platform/plugin_registry.h"
#include "platform/recorder.h"

#include <QAudioDevice>
#include <QAudioSource>
#include <QObject>
#include <QTimer>
#include <memory>

class WavWriter;

// Records the system's default input through Qt Multimedia into a 16-bit PCM WAV file.
class MicrophoneRecorder : public Recorder {
    Q_OBJECT
public:
    MicrophoneRecorder();
    ~MicrophoneRecorder() override;

    QCoro::Task<bool> hasPermission() override;
    QCoro::Task<> start(const QString &path, const RecordingSettings &settings) override;
    QCoro::Task<std::optional<QString>> stop() override;
    // Completes a running recording, so its file stays a valid WAV.
    void release() override;

private:
    void onSourceStateChanged(QAudio::State state);
    // Ends the recording at a failed write, keeping what the file holds.
    void onWriteFailed(const QString &reason);
    // Ends the recording when its input device has gone from the system.
    void checkDeviceStillThere();
    // Ends the running recording by itself, keeping what the file holds, and says why.
    void endAfterFailure(const QString &reason);
    // Ends the running recording; throws when its file cannot be completed.
    std::optional<QString> finishRecording();

    // Declared before the source, which writes into it, so that it is destroyed after it.
    std::unique_ptr<WavWriter> m_writer;
    std::unique_ptr<QAudioSource> m_source;
    // The input being recorded, and the watch for it going away while it is.
    QAudioDevice m_device;
    QTimer m_deviceWatch;
    bool m_released = false;
};

struct MicrophoneRecorderPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
