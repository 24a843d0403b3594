/*
 * Applies a chosen voice effect to a recorded or picked audio file and keeps the result for
 * playback. applyEffect() starts the work, follows its future through a watcher for the progress,
 * and awaits the same future for the outcome. The selected effect is also handed to the audio
 * controller's live monitoring, from the moment the controller is set until the screen closes.
 * Closing or destroying the screen stops both the work and the monitoring.
 */
#include "screens/voice_morph_screen.h"

#include "platform/documents_directory.h"
#include "platform/errors.h"
#include "platform/fire_and_log.h"
#include "providers/voice_monitoring.h"
#include "screens/history_recording.h"
#include "screens/playback_controls.h"
#include "screens/screen_log.h"
#include "screens/screen_presence.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

VoiceMorphScreen::VoiceMorphScreen(QObject *parent)
    : AudioInputScreen(parent) {
    // The audio controller can be set or swapped after construction, so monitoring is attached
    // whenever the dependencies change.
    connect(this, &AudioInputScreen::dependenciesChanged, this,
            &VoiceMorphScreen::followMonitoring);
    // Connected before any future is set, so that no early progress report is missed.
    connect(&m_progressWatcher, &QFutureWatcherBase::progressRangeChanged, this,
            [this](int, int maximum) {
                // A range without a positive maximum gives nothing to measure against, so
                // m_progress stays at -1, meaning unknown.
                if (maximum <= 0)
                    return;
                m_progress = 0.0;
                emit changed();
            });
    connect(&m_progressWatcher, &QFutureWatcherBase::progressValueChanged, this, [this](int value) {
        // Values that come before a usable range are ignored.
        if (m_progress < 0.0)
            return;
        m_progress = double(value) / MorphWork::progressScale;
        emit changed();
    });
}

VoiceMorphScreen::~VoiceMorphScreen() {
    m_work.stop();
    stopMonitoring();
}

void VoiceMorphScreen::close() {
    AudioInputScreen::close();
    m_work.stop();
    stopMonitoring();
}

void VoiceMorphScreen::followMonitoring() {
    // Dropped first, because a second connection would report each failure twice, and the old one
    // may belong to a controller no longer in use.
    disconnect(m_monitoringFailure);
    if (!audio())
        return;
    VoiceMonitoring *monitoring = audio()->monitoring();
    monitoring->setEffect(m_selectedEffect);
    m_monitoringFailure = connect(monitoring, &VoiceMonitoring::failed, this,
                                  [this](const QString &reason) { emit transientMessage(reason); });
}

// The failure connection goes first, so that switching the effect off cannot raise a message on a
// screen being left.
void VoiceMorphScreen::stopMonitoring() {
    disconnect(m_monitoringFailure);
    if (audio())
        audio()->monitoring()->setEffect({});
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
    // The old output belongs to the previous input, so it must not stay playable beside the new
    // one.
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
    // Back to unknown, so the bar does not start from the previous run's share.
    m_progress = -1.0;
    emit changed();

    QPointer<VoiceMorphScreen> self(this);
    QString failure;
    try {
        // Copies, so that they outlive a screen destroyed while the work runs.
        const QString outputPath = documentsDirectory() + u"/morph_" + m_selectedEffect + u'_'
                                   + QString::number(millisecondStamp()) + u".wav";
        m_work = MorphWork::start(*m_inputPath, m_selectedEffect, outputPath);
        const QFuture<MorphOutcome> work = m_work.future();
        // The watcher only feeds the progress; the outcome comes from awaiting the same future.
        m_progressWatcher.setFuture(work);
        const MorphOutcome outcome = co_await work;
        // Only locals may be used on this path, as the screen may already be destroyed.
        if (!stillShown(self)) {
            // Finished just as the user left: a result nobody asked for any more.
            if (outcome.written)
                QFile::remove(outputPath);
            co_return;
        }
        if (outcome.written) {
            m_outputPath = outputPath;
            recordInHistory(this, HistoryEntry::effect(*m_inputPath, m_selectedEffect, outputPath));
        } else {
            // A failure reported in the outcome and one thrown as an exception end in the same
            // variable and share one message below.
            failure = outcome.failure;
        }
    } catch (const std::exception &error) {
        if (!stillShown(self))
            co_return;
        failure = errorText(error);
    }
    m_isProcessing = false;
    m_progress = -1.0;
    // Sent before the message, so that whoever reacts to the message already finds the screen
    // idle.
    emit changed();
    if (!failure.isEmpty())
        emit transientMessage(QStringLiteral("Processing failed: ") + failure);
}

void VoiceMorphScreen::selectEffect(const QString &id) {
    // An id outside the list is ignored, since the id goes into the output path and to the audio
    // code.
    const bool known = std::ranges::any_of(
        m_effects, [&id](const VoiceEffect &effect) { return effect.id == id; });
    if (!known || id == m_selectedEffect)
        return;
    m_selectedEffect = id;
    // The connection tests true only while it stands, so choosing an effect after close() does not
    // switch monitoring on again.
    if (audio() && m_monitoringFailure)
        audio()->monitoring()->setEffect(id);
    emit changed();
}

void VoiceMorphScreen::requestRecordAndMorph() {
    fireAndLog(recordAndMorph(), lcScreens, QStringLiteral("Recording"));
}

void VoiceMorphScreen::requestApplyEffect() {
    fireAndLog(applyEffect(), lcScreens, QStringLiteral("Applying the effect"));
}

// The :: calls the free function, which this method's own name would otherwise hide.
void VoiceMorphScreen::togglePlayback() {
    ::togglePlayback(audio(), outputPathText());
}

void VoiceMorphScreen::stopPlayback() {
    ::stopPlayback(audio());
}
