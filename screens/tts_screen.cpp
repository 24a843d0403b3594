/*
 * Turns typed text into an audio file through the speech service and plays it on the shared audio
 * controller. Voices load once the component is complete, while synthesis runs on request, one at
 * a time. Both are coroutines that check stillShown() after their await, so a late answer does not
 * reach a closed screen. Settings and audio changes are passed on as changed(), which makes the
 * bound properties read their values anew.
 */
#include "screens/tts_screen.h"

#include "platform/errors.h"
#include "platform/fire_and_log.h"
#include "providers/audio_provider.h"
#include "providers/settings_provider.h"
#include "screens/history_recording.h"
#include "screens/observed_state.h"
#include "screens/playback_controls.h"
#include "screens/screen_log.h"
#include "screens/screen_presence.h"
#include "screens/speed_text.h"
#include "services/api_service.h"

#include <algorithm>

using namespace std::chrono;

TtsScreen::TtsScreen(QObject *parent)
    : QObject(parent) {
}

// A false result from observeState() ends the setter without any signal.
void TtsScreen::setSettings(SettingsProvider *settings) {
    if (!observeState(m_settings, settings, this, &TtsScreen::changed))
        return;
    emit dependenciesChanged();
    emit changed();
}

void TtsScreen::setAudio(AudioProvider *audio) {
    if (!observeState(m_audio, audio, this, &TtsScreen::changed))
        return;
    emit dependenciesChanged();
    emit changed();
}

QStringList TtsScreen::voiceItems() const {
    return m_voices.isEmpty() ? QStringList{m_selectedVoice} : m_voices;
}

// The leading :: picks the free function; the plain name would find this method, which takes no
// argument.
QString TtsScreen::speedText() const {
    return m_settings ? ::speedText(m_settings->ttsSpeed()) : QString();
}

bool TtsScreen::isPlaying() const {
    return m_audio && m_audio->isPlaying();
}

std::chrono::microseconds TtsScreen::duration() const {
    return std::chrono::microseconds(m_audio ? m_audio->duration() : 0);
}

std::chrono::microseconds TtsScreen::position() const {
    return std::chrono::microseconds(m_audio ? m_audio->position() : 0);
}

double TtsScreen::durationMs() const {
    return double(duration_cast<milliseconds>(duration()).count());
}

double TtsScreen::positionMs() const {
    // The position may briefly run past the duration, or the duration may still be 0; the clamp
    // then gives the end of the range or 0.
    return std::clamp(double(duration_cast<milliseconds>(position()).count()), 0.0, durationMs());
}

QString TtsScreen::positionText() const {
    return formatDuration(position());
}

QString TtsScreen::durationText() const {
    return formatDuration(duration());
}

void TtsScreen::componentComplete() {
    fireAndLog(loadVoices(), lcScreens, QStringLiteral("Loading the voices"));
}

QCoro::Task<> TtsScreen::loadVoices() {
    QPointer<TtsScreen> self(this);
    const QStringList voices = co_await ApiService::listVoices();
    if (!stillShown(self))
        co_return;
    // Replaces the initial list even when the answer is empty; voiceItems() then falls back to the
    // selected voice.
    m_voices = voices;
    // An empty answer leaves the choice as it was: there is no first entry to move to.
    if (!voices.isEmpty() && !voices.contains(m_selectedVoice))
        m_selectedVoice = voices.constFirst();
    emit changed();
}

// The text is taken by value, since the caller's string may be gone by the time the coroutine
// resumes.
QCoro::Task<> TtsScreen::synthesize(QString text) {
    const QString trimmed = text.trimmed();
    // A request made during a running synthesis is dropped, not queued.
    if (trimmed.isEmpty() || m_isGenerating || !m_settings)
        co_return;
    // Kept in a local, so that the history entry holds the speed that was sent even if the setting
    // changes during the wait.
    const double speed = m_settings->ttsSpeed();
    m_isGenerating = true;
    // The previous result is forgotten at once, so after a failure the path stays empty.
    m_audioPath.clear();
    emit changed();

    QPointer<TtsScreen> self(this);
    try {
        const QString path = co_await ApiService::synthesize(trimmed, m_selectedVoice, speed);
        if (!stillShown(self))
            co_return;
        m_audioPath = path;
        recordInHistory(this, HistoryEntry::synthesis(trimmed, m_selectedVoice, speed, path));
    } catch (const std::exception &error) {
        if (!stillShown(self))
            co_return;
        emit transientMessage(QStringLiteral("Synthesis failed: ") + errorText(error));
    }
    // Reached after success and after a failure alike; otherwise the guard at the top would refuse
    // every later request.
    m_isGenerating = false;
    emit changed();
}

void TtsScreen::requestSynthesis(const QString &text) {
    fireAndLog(synthesize(text), lcScreens, QStringLiteral("Synthesis"));
}

void TtsScreen::selectVoice(const QString &voice) {
    if (voice.isEmpty())
        return;
    m_selectedVoice = voice;
    emit changed();
}

// The speed is not stored here: it goes to the settings, and speedText() reads it back from there.
void TtsScreen::chooseSpeed(double speed) {
    if (m_settings)
        m_settings->setTtsSpeed(speed);
}

void TtsScreen::togglePlayback() {
    ::togglePlayback(m_audio, m_audioPath);
}

void TtsScreen::stopPlayback() {
    ::stopPlayback(m_audio);
}

void TtsScreen::seekTo(double positionMs) {
    // The cast drops the fraction of a millisecond, so 1234.9 seeks to 1234.
    seekPlayback(m_audio, milliseconds(static_cast<qint64>(positionMs)));
}

// A negative span counts as zero and part seconds are cut off. 3725 s is 62 min 5 s, and 62 % 60
// leaves "02:05".
QString TtsScreen::formatDuration(std::chrono::microseconds span) {
    const qint64 totalSeconds = duration_cast<seconds>(std::max(span, 0us)).count();
    const auto twoDigits = [](qint64 value) {
        return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
    };
    return twoDigits(totalSeconds / 60 % 60) + u':' + twoDigits(totalSeconds % 60);
}
