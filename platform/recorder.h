#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <optional>

// The recordings' format; WAV holds 16-bit PCM, so there is no bit rate to choose.
struct RecordingSettings {
    int sampleRate = 44100;
    int channels = 2;
};

// Records the system's default input into a WAV file. Calls are performed one at a time.
class Recorder : public QObject {
    Q_OBJECT
public:
    static constexpr const char *interfaceName = "Recorder";
    using QObject::QObject;

    // Whether the microphone may be used; may ask the user when nothing has been decided yet.
    virtual QCoro::Task<bool> hasPermission() = 0;
    // Completes once recording has begun; throws PlatformError when it cannot start.
    virtual QCoro::Task<> start(const QString &path, const RecordingSettings &settings) = 0;
    // The finished file's path, or nothing when no recording was running.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    virtual void release() = 0;

signals:
    // The running recording ended by itself because its file could not be written on; the file
    // is complete and holds everything recorded until then. `reason` names the cause.
    void failed(const QString &reason);
};
