#include "audio_input_screen.h"

#include "audio_file_choice.h"
#include "audio_file_drop.h"
#include "errors.h"
#include "fire_and_log.h"
#include "observed_state.h"
#include "screen_log.h"
#include "screen_presence.h"

namespace {
// What one press of a record button did.
struct RecordingToggle {
    bool permissionDenied = false;
    std::optional<QString> finishedRecording;
};

// A failure of the controller goes to the log; the press then did nothing.
QCoro::Task<RecordingToggle> toggleRecording(QPointer<AudioProvider> audio) {
    RecordingToggle toggle;
    if (!audio)
        co_return toggle;
    try {
        if (audio->state() == RecordingState::recording)
            toggle.finishedRecording = co_await audio->stopRecording();
        else if (!co_await audio->hasPermission())
            toggle.permissionDenied = true;
        else if (audio)
            co_await audio->startRecording();
    } catch (const std::exception &error) {
        qCWarning(lcScreens) << "Starting or stopping a recording failed:" << errorText(error);
    }
    co_return toggle;
}
} // namespace

void AudioInputScreen::setAudio(AudioProvider *audio) {
    if (!observeState(m_audio, audio, this, &AudioInputScreen::changed))
        return;
    emit dependenciesChanged();
    emit changed();
}

bool AudioInputScreen::isRecording() const {
    return m_audio && m_audio->state() == RecordingState::recording;
}

QCoro::Task<std::optional<QString>> AudioInputScreen::recordOrStop() {
    if (isBusy())
        co_return std::nullopt;
    QPointer<AudioInputScreen> self(this);
    const RecordingToggle toggle = co_await toggleRecording(m_audio);
    if (!stillShown(self))
        co_return std::nullopt;
    if (toggle.permissionDenied)
        emit transientMessage(QStringLiteral("Microphone permission denied"));
    co_return toggle.finishedRecording;
}

QCoro::Task<> AudioInputScreen::pickFile() {
    if (!takesInput())
        co_return;
    QPointer<AudioInputScreen> self(this);
    m_isChoosingFile = true;
    emit changed();
    const std::optional<QString> path = co_await chooseAudioFile();
    if (!stillShown(self))
        co_return;
    m_isChoosingFile = false;
    if (path)
        takeInput(*path);
    else
        emit changed();
}

void AudioInputScreen::requestPickFile() {
    fireAndLog(pickFile(), lcScreens, QStringLiteral("Choosing a file"));
}

void AudioInputScreen::dropFiles(const QList<QUrl> &urls) {
    if (!takesInput())
        return;
    const AudioFileDrop drop = audioFileDrop(urls);
    if (drop.path)
        takeInput(*drop.path);
    else
        emit transientMessage(drop.refusal);
}
