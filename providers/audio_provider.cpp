/*
 * Drives a recorder and a player and mirrors their state in fields that one signal, changed(),
 * announces. Player signals pass through the handlers into the take functions, which store the
 * values, and then to announce(); recording changes go through setState(), which also informs the
 * voice monitoring. The controller may be destroyed while a coroutine waits, so coroutines hold
 * the recorder or player in a local shared pointer and check a QPointer before they touch members
 * again.
 */
#include "providers/audio_provider.h"

#include "platform/documents_directory.h"
#include "platform/fire_and_log.h"
#include "platform/player.h"
#include "platform/plugin_registry.h"
#include "platform/recorder.h"
#include "providers/audio_log.h"
#include "providers/voice_monitoring.h"

#include <QFileInfo>
#include <QPointer>

namespace {
// The path of a new recording in `directory`: "recording_" + `stampMs` + ".wav". A name that is
// already taken moves on to the next millisecond, so that a new recording never replaces one
// made in the same millisecond.
QString recordingFilePath(const QString &directory, qint64 stampMs) {
    const auto pathFor = [&directory](qint64 stamp) -> QString {
        return directory + u"/recording_" + QString::number(stamp) + u".wav";
    };
    QString path = pathFor(stampMs);
    // With recording_5.wav and recording_6.wav present, stamp 5 yields recording_7.wav.
    while (QFileInfo::exists(path))
        path = pathFor(++stampMs);
    return path;
}
} // namespace

// Both services must be registered by now; otherwise create() throws PlatformError and no
// controller comes into being.
AudioProvider::AudioProvider(QObject *parent)
    : AudioProvider(PluginRegistry::instance().create<Recorder>(),
                    PluginRegistry::instance().create<Player>(), parent) {
}

AudioProvider::AudioProvider(std::shared_ptr<Recorder> recorder, std::shared_ptr<Player> player,
                             QObject *parent, std::shared_ptr<VoiceMonitor> monitor)
    : QObject(parent)
    , m_recorder(std::move(recorder))
    , m_player(std::move(player))
    , m_monitoring(new VoiceMonitoring(std::move(monitor), this)) {
    // This object is the receiver, so Qt drops these connections with it, even if a waiting
    // coroutine keeps the player alive longer.
    Player *source = m_player.get();
    connect(source, &Player::positionChanged, this, &AudioProvider::onPosition);
    connect(source, &Player::durationChanged, this, &AudioProvider::onDuration);
    connect(source, &Player::stateChanged, this, &AudioProvider::onState);
    connect(m_recorder.get(), &Recorder::failed, this, &AudioProvider::onRecorderFailed);
    // Each stream starts with the player's current value; nobody observes yet, so no announcement.
    takePosition(source->position());
    takeDuration(source->duration());
    takeState(source->playing(), source->processingState());
}

AudioProvider::~AudioProvider() = default;

QCoro::Task<bool> AudioProvider::hasPermission() {
    // The local copy keeps the recorder alive until the call ends, even if this controller goes
    // away first.
    const auto recorder = m_recorder;
    co_return co_await recorder->hasPermission();
}

QCoro::Task<> AudioProvider::startRecording() {
    QPointer<AudioProvider> self(this);
    const auto recorder = m_recorder;
    if (!co_await recorder->hasPermission())
        co_return;
    // A controller that went away meanwhile must not leave a recording nobody can stop.
    if (!self)
        co_return;
    const QString path = recordingFilePath(documentsDirectory(), millisecondStamp());
    // The state changes only once start() has completed. An exception from it, or from
    // documentsDirectory() above, reaches the caller and leaves the state as it was.
    co_await recorder->start(path, RecordingSettings{});
    if (!self)
        co_return;
    setState(RecordingState::recording);
}

QCoro::Task<std::optional<QString>> AudioProvider::stopRecording() {
    QPointer<AudioProvider> self(this);
    const auto recorder = m_recorder;
    // A result of nothing still sets the state to idle; an exception leaves it unchanged.
    const std::optional<QString> finished = co_await recorder->stop();
    if (self)
        setState(RecordingState::idle);
    co_return finished;
}

// `path` is a reference: it must not be read here after the first wait, when the caller's string
// may be gone.
QCoro::Task<> AudioProvider::playFile(const QString &path) {
    if (!QFileInfo(path).isFile())
        co_return;
    QPointer<AudioProvider> self(this);
    const auto player = m_player;
    co_await player->setFile(path);
    // Nothing may start playing once the controller that would stop it is gone.
    if (!self)
        co_return;
    co_await player->play();
}

QCoro::Task<> AudioProvider::playFileFrom(const QString &path, std::chrono::microseconds position) {
    QPointer<AudioProvider> self(this);
    co_await playFile(path);
    // The seek has to follow playFile(), because setFile() loads from position zero and would undo
    // an earlier one.
    if (self)
        co_await seek(position);
}

QCoro::Task<> AudioProvider::pause() {
    const auto player = m_player;
    co_await player->pause();
}

QCoro::Task<> AudioProvider::stop() {
    QPointer<AudioProvider> self(this);
    const auto player = m_player;
    co_await player->stop();
    if (!self)
        co_return;
    // Set here so that the start position is published without waiting for the player to report
    // it.
    m_position = 0;
    announce();
}

QCoro::Task<> AudioProvider::seek(std::chrono::microseconds position) {
    const auto player = m_player;
    co_await player->seek(position.count());
}

void AudioProvider::dispose() {
    m_monitoring->release();
    m_recorder->release();
    m_player->release();
    m_disposed = true;
    // The flag silences announce() and recordingFailed(), and this removes the listeners of
    // changed(). A coroutine that finishes later still updates the fields, but unheard.
    disconnect(this, &AudioProvider::changed, nullptr, nullptr);
}

void AudioProvider::onPosition(qint64 positionUs) {
    takePosition(positionUs);
    announce();
}

void AudioProvider::onDuration(std::optional<qint64> durationUs) {
    // A repeated duration is not announced, unlike positions and states, which always are.
    if (takeDuration(durationUs))
        announce();
}

void AudioProvider::onState(bool playing, ProcessingState processingState) {
    takeState(playing, processingState);
    announce();
}

void AudioProvider::onRecorderFailed(const QString &reason) {
    // Idle is set first, so a listener of recordingFailed() already reads the new state.
    setState(RecordingState::idle);
    if (!m_disposed)
        emit recordingFailed(reason);
}

void AudioProvider::takePosition(qint64 positionUs) {
    m_position = positionUs;
}

bool AudioProvider::takeDuration(std::optional<qint64> durationUs) {
    // The outer optional means "no update yet", the inner one "length unknown". A first empty
    // report is therefore taken and publishes zero, while a second one returns false.
    if (m_lastDurationUpdate.has_value() && *m_lastDurationUpdate == durationUs)
        return false;
    m_lastDurationUpdate = durationUs;
    m_duration = durationUs.value_or(0);
    return true;
}

void AudioProvider::takeState(bool playing, ProcessingState processingState) {
    m_isPlaying = playing;
    if (processingState != ProcessingState::Completed)
        return;
    // The end of the file rewinds to its start and rests there, paused.
    m_isPlaying = false;
    // Both fields are set before the player is called, so a signal sent from within those calls
    // finds them already rewound.
    m_position = 0;
    const auto player = m_player;
    fireAndLog(player->seek(0), lcAudio, QStringLiteral("Rewind after the end"));
    fireAndLog(player->pause(), lcAudio, QStringLiteral("Pause after the end"));
}

// Announces even when `state` equals the present one, and informs the monitoring before any
// listener of changed() runs.
void AudioProvider::setState(RecordingState state) {
    m_state = state;
    // The monitor goes with the recording: it stops with it, however it ends.
    m_monitoring->setRecording(state == RecordingState::recording);
    announce();
}

void AudioProvider::announce() {
    if (!m_disposed)
        emit changed();
}
