/*
 * Sends an audio file to the speech service, lists the segments as they arrive and plays the file
 * back from any of them. transcribeFile() clears the previous result, passes the service a
 * listener that feeds the rows and the progress, then replaces the rows with the finished
 * transcript. Transcribing and exporting ask stillShown() after their awaits before using members,
 * as the user may have left meanwhile. Playback state is separate: the audio position is mapped to
 * a row on changed().
 */
#include "screens/stt_screen.h"

#include "platform/errors.h"
#include "platform/fire_and_log.h"
#include "screens/history_recording.h"
#include "screens/playback_controls.h"
#include "screens/screen_log.h"
#include "screens/screen_presence.h"
#include "services/api_service.h"
#include "services/cancel_token.h"
#include "transcript_export/transcript_exporter.h"

#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>

using namespace Qt::StringLiterals;

// This class emits changed() for its own state too, so followPlayhead() also runs then and must
// stay cheap. It emits playheadChanged() and not changed(), which would call it again without end.
SttScreen::SttScreen(QObject *parent)
    : AudioInputScreen(parent) {
    // Every announcement of the audio controller arrives as changed().
    connect(this, &AudioInputScreen::changed, this, &SttScreen::followPlayhead);
}

SttScreen::~SttScreen() {
    // Nobody is left to see the outcome, so the service need not work on for it.
    if (m_cancel)
        m_cancel->cancel();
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

// Only remembers the path; nothing is sent until requestTranscribeSelectedFile(). A running
// transcription has its own copy of its path and is unaffected.
void SttScreen::takeInput(const QString &path) {
    m_selectedFile = path;
    emit changed();
}

void SttScreen::close() {
    AudioInputScreen::close();
    cancelTranscription();
}

// The recording goes straight to transcribeFile() and is not stored in m_selectedFile here. No
// path means there is nothing to transcribe.
QCoro::Task<> SttScreen::recordAndTranscribe() {
    const std::optional<QString> recording = co_await recordOrStop();
    if (recording)
        co_await transcribeFile(*recording);
}

// The callbacks hold a QPointer instead of this, because a report may come after the screen is
// destroyed.
TranscriptionListener SttScreen::progressListener() {
    QPointer<SttScreen> self(this);
    // A report changes the screen only when it changes what the screen says, so a fast upload
    // does not redraw it for every block sent.
    auto report = [self](auto change) {
        if (!stillShown(self))
            return;
        // With 10,000,000 bytes to send, going from 4,100,000 to 4,150,000 leaves the text at 41
        // %, so nothing is emitted. The fraction is not compared, so a bar bound to it moves in
        // the same steps as the text.
        const QString before = self->m_progress.text() + self->m_progress.timeLeft();
        const bool wasDeterminate = self->m_progress.determinate();
        change(self->m_progress);
        if (self->m_progress.text() + self->m_progress.timeLeft() != before
            || self->m_progress.determinate() != wasDeterminate)
            emit self->progressChanged();
    };
    return {
        [report](qint64 sent, qint64 total) {
            report([&](TranscriptionProgress &progress) { progress.uploaded(sent, total); });
        },
        [report](double done, std::optional<double> total) {
            report([&](TranscriptionProgress &progress) {
                progress.worked(done, total, TranscriptionProgress::Clock::now());
            });
        },
        [self](const TranscriptSegment &segment) {
            if (stillShown(self))
                self->m_segments.append(segment);
        },
    };
}

// The path is taken by value because the coroutine outlives the call, and a reference could dangle
// after the first suspension.
QCoro::Task<> SttScreen::transcribeFile(QString path) {
    if (m_isTranscribing || !m_settings)
        co_return;
    // Read once, so that the request and the history entry name the same language even if the
    // setting changes meanwhile.
    const QString language = m_settings->language();
    m_isTranscribing = true;
    m_transcript = {};
    m_segments.replace({});
    m_transcribedFile = path;
    m_playsTranscript = false;
    m_playingSegment = -1;
    // A fresh object also drops the first report and the time left of the previous run, which
    // would distort the new pace.
    m_progress = {};
    // The service and m_cancel share the token, so cancelTranscription() can reach the request
    // while this coroutine is suspended.
    const auto cancel = std::make_shared<CancelToken>();
    m_cancel = cancel;
    emit changed();
    emit progressChanged();
    emit playheadChanged();

    QPointer<SttScreen> self(this);
    try {
        const std::optional<Transcript> transcript =
            co_await ApiService::transcribeTimed(path, language, progressListener(), cancel);
        // No member may be touched before this check, since the screen can be gone when the await
        // returns.
        if (!stillShown(self))
            co_return;
        if (transcript) {
            m_transcript = *transcript;
            // When the rows that came one by one already equal the final list, replace() returns
            // early and the view is not reset.
            m_segments.replace(transcript->segments);
            recordInHistory(this, HistoryEntry::transcription(path, language,
                                                              ApiService::sttBaseUrl, *transcript));
        } else {
            // No transcript and no exception means cancelled; the rows received so far go, so that
            // no partial result stays on show.
            m_segments.replace({});
            emit transientMessage(QStringLiteral("Transcription cancelled"));
        }
    } catch (const std::exception &error) {
        if (!stillShown(self))
            co_return;
        m_segments.replace({});
        emit transientMessage(QStringLiteral("Transcription failed: ") + errorText(error));
    }
    // Success, cancellation and failure all meet here, which makes the screen ready for another
    // file.
    m_cancel.reset();
    m_isTranscribing = false;
    emit changed();
}

void SttScreen::cancelTranscription() {
    if (m_cancel)
        m_cancel->cancel();
}

QCoro::Task<> SttScreen::playFromSegment(int row) {
    const QPointer<AudioProvider> player = audio();
    // The row comes from the view and may be stale after a reset, so its range is checked before
    // at().
    if (!player || row < 0 || row >= m_segments.rowCount() || m_transcribedFile.isEmpty())
        co_return;
    const auto start = m_segments.segments().at(row).startTime();
    // Set before the await, so that followPlayhead() can already map positions while playback
    // starts.
    m_playsTranscript = true;
    emit playheadChanged();
    co_await player->playFileFrom(m_transcribedFile, start);
}

QCoro::Task<> SttScreen::resumeTranscript() {
    const QPointer<AudioProvider> player = audio();
    if (!player || m_transcribedFile.isEmpty())
        co_return;
    // The controller's position is taken as microseconds and becomes the new starting point.
    co_await player->playFileFrom(m_transcribedFile, std::chrono::microseconds(player->position()));
}

void SttScreen::followPlayhead() {
    // The position is in microseconds and the rows are in seconds: 83,500,000 becomes 83.5, which
    // falls in a row starting at 80 when the next starts at 90.
    const int row =
        m_playsTranscript && audio() ? m_segments.rowAt(double(audio()->position()) / 1e6) : -1;
    if (row == m_playingSegment)
        return;
    m_playingSegment = row;
    emit playheadChanged();
}

void SttScreen::requestRecordAndTranscribe() {
    fireAndLog(recordAndTranscribe(), lcScreens, QStringLiteral("Recording"));
}

void SttScreen::requestTranscribeSelectedFile() {
    if (m_selectedFile)
        fireAndLog(transcribeFile(*m_selectedFile), lcScreens, QStringLiteral("Transcribing"));
}

void SttScreen::requestPlayFromSegment(int row) {
    fireAndLog(playFromSegment(row), lcScreens, QStringLiteral("Playing the transcribed file"));
}

void SttScreen::toggleTranscriptPause() {
    if (!m_playsTranscript || !audio())
        return;
    if (audio()->isPlaying())
        togglePlayback(audio(), QString());
    else
        fireAndLog(resumeTranscript(), lcScreens, QStringLiteral("Playing the transcribed file"));
}

void SttScreen::stopTranscriptPlayback() {
    // The audio controller is shared, so without this guard the call would stop playback that did
    // not start from this transcript.
    if (!m_playsTranscript)
        return;
    stopPlayback(audio());
    m_playsTranscript = false;
    m_playingSegment = -1;
    emit playheadChanged();
}

void SttScreen::copyTranscription() const {
    if (!m_transcript.text.isEmpty())
        QGuiApplication::clipboard()->setText(m_transcript.text);
}

QCoro::Task<> SttScreen::exportTranscription() {
    // Refused during a transcription, when the transcript has been cleared and its replacement is
    // not there yet.
    if (m_isTranscribing || m_transcript.text.isEmpty())
        co_return;
    QPointer<SttScreen> self(this);
    try {
        const std::optional<QString> saved =
            co_await exportTranscript(m_transcript, m_transcribedFile);
        // Without a saved path nothing was written, so there is nothing to announce.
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
