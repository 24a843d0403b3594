#include "screens/voice_morph_screen.h"

#include "platform/errors.h"
#include "platform/fire_and_log.h"
#include "screens/history_recording.h"
#include "screens/playback_controls.h"
#include "screens/screen_log.h"
#include "screens/screen_presence.h"

#include <QCoroTimer>
#include <QFileInfo>
#include <algorithm>
#include <chrono>

using namespace std::chrono_literals;

VoiceMorphScreen::VoiceMorphScreen(QObject *parent)
    : AudioInputScreen(parent) {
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

bool VoiceMorphScreen::isPlaying() const {
    return audio() && audio()->isPlaying();
}

void VoiceMorphScreen::takeInput(const QString &path) {
    m_inputPath = path;
    m_outputPath.reset();
    emit changed();
}

QCoro::Task<> VoiceMorphScreen::recordAndMorph() {
    const std::optional<QString> recording = co_await recordOrStop();
    if (recording)
        takeInput(*recording);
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
        recordInHistory(this, HistoryEntry::effect(*m_inputPath, m_selectedEffect, *m_outputPath));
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

void VoiceMorphScreen::requestRecordAndMorph() {
    fireAndLog(recordAndMorph(), lcScreens, QStringLiteral("Recording"));
}

void VoiceMorphScreen::requestApplyEffect() {
    fireAndLog(applyEffect(), lcScreens, QStringLiteral("Applying the effect"));
}

void VoiceMorphScreen::togglePlayback() {
    ::togglePlayback(audio(), outputPathText());
}

void VoiceMorphScreen::stopPlayback() {
    ::stopPlayback(audio());
}
