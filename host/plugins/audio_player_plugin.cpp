/*
 * Turns the signals of a QMediaPlayer into the state, position and duration reports of a Player.
 * setFile() leaves a promise in m_load and waits: a ready status finishes it, while an error, a
 * later file or release() fails it. Commands set m_playing, the wanted state, and publishState()
 * combines it with the last media status to run the timer and emit changes. After release() the
 * handlers return at once and the commands throw.
 */
#include "host/plugins/audio_player_plugin.h"

#include "host/plugins/position_update_interval.h"
#include "platform/errors.h"
#include "providers/audio_log.h"

#include <QCoroFuture>
#include <QFileInfo>
#include <QFuture>
#include <QPointer>
#include <QUrl>
#include <chrono>

using namespace std::chrono;

namespace {
// A file that cannot be played counts as Idle, just like no file, which makes play() refuse it.
ProcessingState processingStateOf(QMediaPlayer::MediaStatus status) {
    switch (status) {
    case QMediaPlayer::NoMedia:
    case QMediaPlayer::InvalidMedia:
        return ProcessingState::Idle;
    case QMediaPlayer::LoadingMedia:
        return ProcessingState::Loading;
    case QMediaPlayer::StalledMedia:
    case QMediaPlayer::BufferingMedia:
        return ProcessingState::Buffering;
    case QMediaPlayer::LoadedMedia:
    case QMediaPlayer::BufferedMedia:
        return ProcessingState::Ready;
    case QMediaPlayer::EndOfMedia:
        return ProcessingState::Completed;
    }
    return ProcessingState::Idle;
}

// Qt Multimedia counts milliseconds; the player interface counts microseconds.
qint64 microsecondsOf(qint64 qtMilliseconds) {
    // For example, 1500 ms becomes 1500000 µs.
    return microseconds(milliseconds(qtMilliseconds)).count();
}

std::optional<qint64> durationOf(const QMediaPlayer &player) {
    // Qt reports 0 while the length is unknown, which is passed on as no duration instead of an
    // empty file.
    if (player.duration() <= 0)
        return std::nullopt;
    return microsecondsOf(player.duration());
}
} // namespace

QtAudioPlayer::QtAudioPlayer(QObject *parent)
    : Player(parent) {
    connect(&m_positionTimer, &QTimer::timeout, this, &QtAudioPlayer::publishPosition);
    // Creates the first m_player, which the other methods use without a null check.
    replaceMediaPlayer();
}

QtAudioPlayer::~QtAudioPlayer() {
    release();
}

qint64 QtAudioPlayer::position() const {
    return microsecondsOf(m_player->position());
}

std::optional<qint64> QtAudioPlayer::duration() const {
    return durationOf(*m_player);
}

QCoro::Task<> QtAudioPlayer::setFile(const QString &path) {
    throwIfReleased();
    // Checked before anything is changed, so a wrong path leaves the current file and a pending
    // load alone.
    if (!QFileInfo(path).isFile())
        throw PlatformError(u"No audio file at " + path);
    failLoad(QStringLiteral("Loading was replaced by a later file"));
    m_playing = false;
    // A player that has not had a source yet is still fresh and is used as it is.
    if (!m_player->source().isEmpty())
        replaceMediaPlayer();
    QPromise<void> load;
    load.start();
    const QFuture<void> loaded = load.future();
    // In place before setSource(), because a status signal sent from inside that call would
    // otherwise find no load to finish.
    m_load.emplace(std::move(load));
    m_player->setSource(QUrl::fromLocalFile(path));
    publishState();

    QPointer<QtAudioPlayer> self(this);
    co_await loaded;
    if (!self)
        throw PlatformError(QStringLiteral("The audio player has been released"));
}

QCoro::Task<> QtAudioPlayer::play() {
    throwIfReleased();
    if (m_processingState == ProcessingState::Idle)
        throw PlatformError(QStringLiteral("No audio file is loaded"));
    // Set before the call into Qt, so that signals sent from inside it already publish the new
    // value.
    m_playing = true;
    m_player->play();
    publishState();
    co_return;
}

QCoro::Task<> QtAudioPlayer::pause() {
    throwIfReleased();
    m_playing = false;
    m_player->pause();
    publishState();
    co_return;
}

QCoro::Task<> QtAudioPlayer::stop() {
    throwIfReleased();
    m_playing = false;
    m_player->stop();
    publishState();
    co_return;
}

QCoro::Task<> QtAudioPlayer::seek(qint64 positionUs) {
    throwIfReleased();
    // The cast drops the fraction of a millisecond: 1234567 µs seeks to 1234 ms.
    m_player->setPosition(duration_cast<milliseconds>(microseconds(positionUs)).count());
    publishPosition();
    co_return;
}

void QtAudioPlayer::release() {
    if (m_released)
        return;
    failLoad(QStringLiteral("The audio player has been released"));
    // From here on the handlers return early, so stopping and clearing the source below report
    // nothing. A second release() does nothing.
    m_released = true;
    m_positionTimer.stop();
    m_player->stop();
    m_player->setSource(QUrl());
}

void QtAudioPlayer::onMediaStatusChanged(QMediaPlayer::MediaStatus status) {
    if (m_released)
        return;
    m_processingState = processingStateOf(status);
    // Playback has ended by itself, so listeners get Completed or Idle together with playing as
    // false.
    if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia)
        m_playing = false;
    if (m_load && status == QMediaPlayer::InvalidMedia)
        failLoad(m_player->errorString());
    if (m_load && m_processingState == ProcessingState::Ready) {
        // Emptied before finish(), so that a waiter that calls setFile() again can store a load of
        // its own.
        QPromise<void> load = std::move(*m_load);
        m_load.reset();
        load.finish();
    }
    publishState();
}

void QtAudioPlayer::onErrorOccurred(QMediaPlayer::Error error, const QString &text) {
    if (m_released || error == QMediaPlayer::NoError)
        return;
    qCWarning(lcAudio).noquote() << u"The audio player failed:" << text;
    m_playing = false;
    // An InvalidMedia status may report the same failure. The first of the two gives the waiter
    // its reason; the second finds m_load empty.
    failLoad(text);
    publishState();
}

void QtAudioPlayer::onDurationChanged() {
    if (m_released)
        return;
    const std::optional<qint64> current = duration();
    // Set even if the duration is unchanged, since the update interval is derived from it.
    m_positionTimer.setInterval(positionUpdateInterval(current));
    if (current == m_publishedDuration)
        return;
    m_publishedDuration = current;
    emit durationChanged(current);
}

void QtAudioPlayer::publishState() {
    if (m_released)
        return;
    // The position is polled only while it can move: wanting to play during Loading or after
    // Completed leaves the timer stopped.
    const bool advancing = m_playing
                           && (m_processingState == ProcessingState::Ready
                               || m_processingState == ProcessingState::Buffering);
    // A running timer is left alone, because start() would begin its interval anew and put off the
    // next report.
    if (advancing && !m_positionTimer.isActive())
        m_positionTimer.start(positionUpdateInterval(duration()));
    else if (!advancing)
        m_positionTimer.stop();

    const std::pair state{m_playing, m_processingState};
    if (state == m_publishedState)
        return;
    // Stored before the signals, so that a listener calling play() or pause() from one is compared
    // with the state being reported.
    m_publishedState = state;
    publishPosition();
    emit stateChanged(m_playing, m_processingState);
}

// The timer, Qt's own signal, seek() and publishState() all end here; a position equal to the last
// one is dropped.
void QtAudioPlayer::publishPosition() {
    if (m_released)
        return;
    const qint64 current = position();
    if (current == m_publishedPosition)
        return;
    m_publishedPosition = current;
    emit positionChanged(current);
}

void QtAudioPlayer::replaceMediaPlayer() {
    if (m_player) {
        // Cut off before stop(), so that late signals of the old player cannot be taken for news
        // about the next file.
        disconnect(m_player, nullptr, this, nullptr);
        m_player->stop();
        // Not deleted here: this may run inside one of its own signals.
        m_player->deleteLater();
    }
    m_player = new QMediaPlayer(this);
    m_player->setAudioOutput(new QAudioOutput(m_player));
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            &QtAudioPlayer::onMediaStatusChanged);
    connect(m_player, &QMediaPlayer::errorOccurred, this, &QtAudioPlayer::onErrorOccurred);
    connect(m_player, &QMediaPlayer::durationChanged, this, &QtAudioPlayer::onDurationChanged);
    connect(m_player, &QMediaPlayer::positionChanged, this, &QtAudioPlayer::publishPosition);
    // What the last file reported no longer holds.
    m_processingState = processingStateOf(m_player->mediaStatus());
    // A new player has no duration yet, so listeners learn that the previous file's duration is
    // gone.
    onDurationChanged();
}

// Does nothing without a pending load, so callers need not check first.
void QtAudioPlayer::failLoad(const QString &reason) {
    if (!m_load)
        return;
    // Taken out first: resuming the waiter may call back into this player.
    QPromise<void> load = std::move(*m_load);
    m_load.reset();
    load.setException(std::make_exception_ptr(PlatformError(reason)));
    load.finish();
}

// Called first in the command coroutines, so the exception reaches the caller when it awaits the
// task.
void QtAudioPlayer::throwIfReleased() const {
    if (m_released)
        throw PlatformError(QStringLiteral("The audio player has been released"));
}

void AudioPlayerPlugin::registerWith(PluginRegistry::Registrar registrar) {
    registrar.provide<Player>([] { return std::make_shared<QtAudioPlayer>(); });
}
