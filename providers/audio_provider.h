#pragma once

#include "providers/recording_state.h"
#include "providers/voice_monitoring.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>

class Player;
class Recorder;
class VoiceMonitor;
enum class ProcessingState;

// The application's single audio controller: records the microphone into a new WAV file in the
// documents directory and plays one file, publishing the recording state and the playback state.
// Every completed change is announced once through changed().
class AudioProvider : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The audio controller is owned by OrvalinApp")
    Q_PROPERTY(Recording::RecordingState state READ state NOTIFY changed)
    Q_PROPERTY(bool isPlaying READ isPlaying NOTIFY changed)
    Q_PROPERTY(qint64 position READ position NOTIFY changed)
    Q_PROPERTY(qint64 duration READ duration NOTIFY changed)
    Q_PROPERTY(VoiceMonitoring *monitoring READ monitoring CONSTANT)

public:
    // Takes the recorder and the player from the platform's plugin registry.
    explicit AudioProvider(QObject *parent = nullptr);
    // Without a monitor, the platform's is taken when monitoring first needs one.
    AudioProvider(std::shared_ptr<Recorder> recorder, std::shared_ptr<Player> player,
                  QObject *parent = nullptr, std::shared_ptr<VoiceMonitor> monitor = nullptr);
    ~AudioProvider() override;

    RecordingState state() const { return m_state; }
    bool isPlaying() const { return m_isPlaying; }
    // Position and duration are published as the player reports them, in whole microseconds
    // (std::chrono::microseconds::rep), which is also what QML reads. The duration is zero while
    // the player has not reported a length.
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }
    // Hearing the voice live through an effect while recording.
    VoiceMonitoring *monitoring() const { return m_monitoring; }

    QCoro::Task<bool> hasPermission();
    // Returns without recording when permission is refused; throws when the recorder cannot start.
    QCoro::Task<> startRecording();
    // The finished file's path, or nothing when the recorder had no recording.
    QCoro::Task<std::optional<QString>> stopRecording();
    // Plays the file from its start; does nothing when no file exists at `path`.
    QCoro::Task<> playFile(const QString &path);
    // The same from `position`.
    QCoro::Task<> playFileFrom(const QString &path, std::chrono::microseconds position);
    QCoro::Task<> pause();
    QCoro::Task<> stop();
    QCoro::Task<> seek(std::chrono::microseconds position);
    // Releases the recorder and the player; nothing is announced afterwards.
    void dispose();

signals:
    void changed();
    // A recording ended by itself at a failed write (a full disk, for example); `state` is back
    // to idle and the file keeps what was recorded until then. `reason` names the cause.
    void recordingFailed(const QString &reason);

private:
    void onPosition(qint64 positionUs);
    void onDuration(std::optional<qint64> durationUs);
    void onState(bool playing, ProcessingState processingState);
    void onRecorderFailed(const QString &reason);
    // The handlers' work without the announcement, so the constructor can take the player's
    // current values before anyone observes.
    void takePosition(qint64 positionUs);
    bool takeDuration(std::optional<qint64> durationUs);
    void takeState(bool playing, ProcessingState processingState);
    void announce();
    void setState(RecordingState state);

    std::shared_ptr<Recorder> m_recorder;
    std::shared_ptr<Player> m_player;
    RecordingState m_state = RecordingState::idle;
    bool m_isPlaying = false;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    // The last duration update as received, so an equal update can be ignored.
    std::optional<std::optional<qint64>> m_lastDurationUpdate;
    bool m_disposed = false;
    VoiceMonitoring *m_monitoring;
};
