#include "stt_screen.h"

#include "api_service.h"
#include "audio_file_choice.h"
#include "audio_file_drop.h"
#include "errors.h"
#include "fire_and_log.h"
#include "observed_state.h"
#include "recording_toggle.h"
#include "screen_log.h"
#include "screen_presence.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

SttScreen::SttScreen(QObject *parent)
    : QObject(parent) {
}

void SttScreen::setSettings(SettingsProvider *settings) {
    if (m_settings == settings)
        return;
    // Read once per transcription, never observed.
    m_settings = settings;
    emit dependenciesChanged();
}

void SttScreen::setAudio(AudioProvider *audio) {
    if (!observeState(m_audio, audio, this, &SttScreen::changed))
        return;
    emit dependenciesChanged();
    emit changed();
}

QString SttScreen::selectedFileName() const {
    return m_selectedFile ? QFileInfo(*m_selectedFile).fileName() : QString();
}

bool SttScreen::isRecording() const {
    return m_audio && m_audio->state() == RecordingState::recording;
}

QCoro::Task<> SttScreen::recordAndTranscribe() {
    if (m_isTranscribing)
        co_return;
    QPointer<SttScreen> self(this);
    const RecordingToggle toggle = co_await toggleRecording(m_audio);
    if (!stillShown(self))
        co_return;
    if (toggle.permissionDenied)
        emit transientMessage(QStringLiteral("Microphone permission denied"));
    else if (toggle.finishedRecording)
        co_await transcribeFile(*toggle.finishedRecording);
}

QCoro::Task<> SttScreen::pickFile() {
    if (!takesNewInput())
        co_return;
    QPointer<SttScreen> self(this);
    m_isChoosingFile = true;
    emit changed();
    const std::optional<QString> path = co_await chooseAudioFile();
    if (!stillShown(self))
        co_return;
    m_isChoosingFile = false;
    if (path)
        m_selectedFile = path;
    emit changed();
}

QCoro::Task<> SttScreen::transcribeFile(QString path) {
    if (m_isTranscribing || !m_settings)
        co_return;
    const QString language = m_settings->language();
    m_isTranscribing = true;
    m_transcription.clear();
    emit changed();

    QPointer<SttScreen> self(this);
    try {
        const QString text = co_await ApiService::transcribe(path, language);
        if (!stillShown(self))
            co_return;
        m_transcription = text;
    } catch (const std::exception &error) {
        if (!stillShown(self))
            co_return;
        emit transientMessage(QStringLiteral("Transcription failed: ") + errorText(error));
    }
    m_isTranscribing = false;
    emit changed();
}

bool SttScreen::takesNewInput() const {
    return !m_isTranscribing && !m_isChoosingFile;
}

void SttScreen::requestRecordAndTranscribe() {
    fireAndLog(recordAndTranscribe(), lcScreens, QStringLiteral("Recording"));
}

void SttScreen::requestPickFile() {
    fireAndLog(pickFile(), lcScreens, QStringLiteral("Choosing a file"));
}

void SttScreen::dropFiles(const QList<QUrl> &urls) {
    if (!takesNewInput())
        return;
    const AudioFileDrop drop = audioFileDrop(urls);
    if (!drop.path) {
        emit transientMessage(drop.refusal);
        return;
    }
    m_selectedFile = drop.path;
    emit changed();
}

void SttScreen::requestTranscribeSelectedFile() {
    if (m_selectedFile)
        fireAndLog(transcribeFile(*m_selectedFile), lcScreens, QStringLiteral("Transcribing"));
}

void SttScreen::copyTranscription() const {
    if (!m_transcription.isEmpty())
        QGuiApplication::clipboard()->setText(m_transcription);
}
