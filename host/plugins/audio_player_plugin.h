#pragma once

#include "platform/player.h"
#include "platform/plugin_registry.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QPromise>
#include <QTimer>
#include <optional>
#include <utility>

// Plays one file through Qt Multimedia on the default output. QMediaPlayer reports the position
// only now and then, so a timer of our own reports it while playing. Each file gets a fresh
// QMediaPlayer: with Qt 6.4's GStreamer backend, a player that has played once sometimes ends
// the next file the moment it starts, with a stale end of stream.
class QtAudioPlayer : public Player {
    Q_OBJECT
public:
    explicit QtAudioPlayer(QObject *parent = nullptr);
    ~QtAudioPlayer() override;

    qint64 position() const override;
    std::optional<qint64> duration() const override;
    bool playing() const override { return m_playing; }
    ProcessingState processingState() const override { return m_processingState; }

    QCoro::Task<> setFile(const QString &path) override;
    QCoro::Task<> play() override;
    QCoro::Task<> pause() override;
    QCoro::Task<> stop() override;
    QCoro::Task<> seek(qint64 positionUs) override;
    void release() override;

private:
    void onMediaStatusChanged(QMediaPlayer::MediaStatus status);
    void onErrorOccurred(QMediaPlayer::Error error, const QString &text);
    void onDurationChanged();
    // Reports the position and then the state, each only when it differs from the last report.
    void publishState();
    void publishPosition();
    void replaceMediaPlayer();
    void failLoad(const QString &reason);
    void throwIfReleased() const;

    // A child, with its audio output as its own child.
    QMediaPlayer *m_player = nullptr;
    QTimer m_positionTimer;
    bool m_playing = false;
    ProcessingState m_processingState = ProcessingState::Idle;
    std::pair<bool, ProcessingState> m_publishedState{false, ProcessingState::Idle};
    qint64 m_publishedPosition = 0;
    std::optional<qint64> m_publishedDuration;
    // The load that setFile() waits for; a later setFile() fails it.
    std::optional<QPromise<void>> m_load;
    bool m_released = false;
};

struct AudioPlayerPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
