#include "voice_morph_screen.h"

#include "audio_file_choice.h"
#include "audio_file_drop.h"
#include "errors.h"
#include "fire_and_log.h"
#include "observed_state.h"
#include "playback_controls.h"
#include "recording_toggle.h"
#include "screen_log.h"
#include "screen_presence.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

VoiceMorphScreen::VoiceMorphScreen(QObject *parent)
    : QObject(parent) {
}

void VoiceMorphScreen::setAudio(AudioProvider *audio) {
    if (!observeState(m_audio, audio, this, &VoiceMorphScreen::changed))
        return;
    emit dependenciesChanged();
    emit changed();
}

QString VoiceMorphScreen::inputFileName() const {
    return m_inputPath ? QFileInfo(*m_inputPath).fileName() : QString();
}

QVariantList VoiceMorphScreen::effectList() const {
    QVariantList list;
    for (const VoiceEffect &effect : m_effects)
        list.append(effect.toVariantMap());
    return list;
}

bool VoiceMorphScreen::isRecording() const {
    return m_audio && m_audio->state() == RecordingState::recording;
}

bool VoiceMorphScreen::isPlaying() const {
    return m_audio && m_audio->isPlaying();
}

void VoiceMorphScreen::takeInput(const QString &path) {
    m_inputPath = path;
    m_outputPath.reset();
    emit changed();
}

QCoro::Task<> VoiceMorphScreen::recordAndMorph() {
    if (m_isProcessing)
        co_return;
    QPointer<VoiceMorphScreen> self(this);
    const RecordingToggle toggle = co_await toggleRecording(m_audio);
    if (!stillShown(self))
        co_return;
    if (toggle.permissionDenied)
        emit transientMessage(QStringLiteral("Microphone permission denied"));
    else if (toggle.finishedRecording)
        takeInput(*toggle.finishedRecording);
}

QCoro::Task<> VoiceMorphScreen::pickFile() {
    if (!takesNewInput())
        co_return;
    QPointer<VoiceMorphScreen> self(this);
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

QCoro::Task<> VoiceMorphScreen::applyEffect() {
    if (!m_inputPath || m_isProcessing)
        co_return;
    m_isProcessing = true;
    emit changed();

    QPointer<VoiceMorphScreen> self(this);
    try {
        co_await QCoro::sleepFor(1s);
        if (!stillShown(self))
            co_return;
        m_outputPath = m_inputPath;
    } catch (const std::exception &error) {
        if (!stillShown(self))
            co_return;
        emit transientMessage(QStringLiteral("Processing failed: ") + errorText(error));
    }
    m_isProcessing = false;
    emit changed();
}

void VoiceMorphScreen::selectEffect(const QString &id) {
    const bool known = std::ranges::any_of(
        m_effects, [&id](const VoiceEffect &effect) { return effect.id == id; });
    if (!known || id == m_selectedEffect)
        return;
    m_selectedEffect = id;
    emit changed();
}

bool VoiceMorphScreen::takesNewInput() const {
    return !m_isProcessing && !m_isChoosingFile;
}

void VoiceMorphScreen::requestRecordAndMorph() {
    fireAndLog(recordAndMorph(), lcScreens, QStringLiteral("Recording"));
}

void VoiceMorphScreen::requestPickFile() {
    fireAndLog(pickFile(), lcScreens, QStringLiteral("Choosing a file"));
}

void VoiceMorphScreen::dropFiles(const QList<QUrl> &urls) {
    if (!takesNewInput())
        return;
    const AudioFileDrop drop = audioFileDrop(urls);
    if (drop.path)
        takeInput(*drop.path);
    else
        emit transientMessage(drop.refusal);
}

void VoiceMorphScreen::requestApplyEffect() {
    fireAndLog(applyEffect(), lcScreens, QStringLiteral("Applying the effect"));
}

void VoiceMorphScreen::togglePlayback() {
    ::togglePlayback(m_audio, outputPathText());
}

void VoiceMorphScreen::stopPlayback() {
    ::stopPlayback(m_audio);
}
