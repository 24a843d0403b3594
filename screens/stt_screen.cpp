#include "screens/stt_screen.h"

#include "platform/errors.h"
#include "platform/fire_and_log.h"
#include "screens/history_recording.h"
#include "screens/screen_log.h"
#include "screens/screen_presence.h"
#include "services/api_service.h"
#include "transcript_export/transcript_exporter.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

SttScreen::SttScreen(QObject *parent)
    : AudioInputScreen(parent) {
}

void SttScreen::setSettings(SettingsProvider *settings) {
    if (m_settings == settings)
        return;
    // Read once per transcription, never observed.
    m_settings = settings;
    emit dependenciesChanged();
}

QString SttScreen::selectedFileName() const {
    return m_selectedFile ? QFileInfo(*m_selectedFile).fileName() : QString();
}

QString SttScreen::exportLimit() const {
    return unavailableFormatsNote(m_transcript);
}

void SttScreen::takeInput(const QString &path) {
    m_selectedFile = path;
    emit changed();
}

QCoro::Task<> SttScreen::recordAndTranscribe() {
    const std::optional<QString> recording = co_await recordOrStop();
    if (recording)
        co_await transcribeFile(*recording);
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
        m_transcript = Transcript{text, std::nullopt, {}};
        m_transcribedFile = path;
        recordInHistory(this, HistoryEntry::transcription(path, language, ApiService::sttBaseUrl,
                                                          m_transcript));
    } catch (const std::exception &error) {
        if (!stillShown(self))
            co_return;
        emit transientMessage(QStringLiteral("Transcription failed: ") + errorText(error));
    }
    m_isTranscribing = false;
    emit changed();
}

void SttScreen::requestRecordAndTranscribe() {
    fireAndLog(recordAndTranscribe(), lcScreens, QStringLiteral("Recording"));
}

void SttScreen::requestTranscribeSelectedFile() {
    if (m_selectedFile)
        fireAndLog(transcribeFile(*m_selectedFile), lcScreens, QStringLiteral("Transcribing"));
}

void SttScreen::copyTranscription() const {
    if (!m_transcription.isEmpty())
        QGuiApplication::clipboard()->setText(m_transcription);
}

QCoro::Task<> SttScreen::exportTranscription() {
    if (m_isTranscribing || m_transcription.isEmpty())
        co_return;
    QPointer<SttScreen> self(this);
    try {
        const std::optional<QString> saved =
            co_await exportTranscript(m_transcript, m_transcribedFile);
        if (saved && stillShown(self))
            emit transientMessage(u"Exported to "_s + QFileInfo(*saved).fileName());
    } catch (const std::exception &error) {
        if (stillShown(self))
            emit transientMessage(u"Export failed: "_s + errorText(error));
    }
}

void SttScreen::requestExport() {
    fireAndLog(exportTranscription(), lcScreens, u"Exporting"_s);
}
