#include "screens/audio_input_screen.h"

#include "platform/errors.h"
#include "platform/file_open_dialog.h"
#include "platform/fire_and_log.h"
#include "platform/plugin_registry.h"
#include "screens/observed_state.h"
#include "screens/screen_log.h"
#include "screens/screen_presence.h"

#include <QFileInfo>
#include <QStringList>

namespace {
// The extensions of the audio files the screens take, in lower case.
const QStringList &audioFileExtensions() {
    static const QStringList extensions{QStringLiteral("aac"), QStringLiteral("midi"),
                                        QStringLiteral("mp3"), QStringLiteral("ogg"),
                                        QStringLiteral("wav")};
    return extensions;
}

// Asks the platform's file-open dialog for one audio file. Nothing when the user cancels or the
// dialog fails; a failure goes to the log, as the screens show no message for it.
QCoro::Task<std::optional<QString>> chooseAudioFile() {
    try {
        // Held for the whole wait, so the dialog outlives a screen closed meanwhile.
        const auto dialog = PluginRegistry::instance().create<FileOpenDialog>();
        co_return co_await dialog->chooseFile(audioFileExtensions());
    } catch (const std::exception &error) {
        qCWarning(lcScreens) << "Choosing an audio file failed:" << errorText(error);
    }
    co_return std::nullopt;
}

// What files dropped on a screen give: the one audio file the file-open dialog would also
// offer, or the message that tells the user why the drop is refused.
struct AudioFileDrop {
    std::optional<QString> path;
    QString refusal;
};

QString refusalFor(const QUrl &url) {
    const QString name =
        url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toDisplayString();
    return QStringLiteral("Not an audio file: ") + name
           + QStringLiteral(" (use aac, midi, mp3, ogg or wav)");
}

AudioFileDrop audioFileDrop(const QList<QUrl> &urls) {
    if (urls.size() != 1)
        return {std::nullopt, QStringLiteral("Drop one audio file at a time")};
    const QUrl &url = urls.constFirst();
    // The same choice as the dialog's: one existing local file with one of its extensions.
    const QFileInfo file(url.toLocalFile());
    if (!url.isLocalFile() || !file.isFile()
        || !audioFileExtensions().contains(file.suffix(), Qt::CaseInsensitive))
        return {std::nullopt, refusalFor(url)};
    return {file.absoluteFilePath(), QString()};
}

// What one press of a record button did.
struct RecordingToggle {
    // What to tell the user when the press started nothing.
    std::optional<QString> message;
    std::optional<QString> finishedRecording;
};

// A failure of the controller goes to the log. A record button that silently does nothing
// leaves the user guessing, so a recording that cannot start (a documents folder that cannot be
// written, a microphone that cannot be opened) is also told.
QCoro::Task<RecordingToggle> toggleRecording(QPointer<AudioProvider> audio) {
    RecordingToggle toggle;
    if (!audio)
        co_return toggle;
    const bool stopping = audio->state() == RecordingState::recording;
    try {
        if (stopping)
            toggle.finishedRecording = co_await audio->stopRecording();
        else if (!co_await audio->hasPermission())
            toggle.message = QStringLiteral("Microphone permission denied");
        else if (audio)
            co_await audio->startRecording();
    } catch (const std::exception &error) {
        qCWarning(lcScreens) << "Starting or stopping a recording failed:" << errorText(error);
        if (!stopping)
            toggle.message = QStringLiteral("Recording failed: ") + errorText(error);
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
    if (toggle.message)
        emit transientMessage(*toggle.message);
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
