#include "transcript_export/transcript_exporter.h"

#include "platform/documents_directory.h"
#include "platform/errors.h"
#include "platform/file_save_dialog.h"
#include "platform/plugin_registry.h"
#include "transcript_export/transcript_writers.h"

#include <QFileInfo>
#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace {
PlatformError writeError(const QSaveFile &file) {
    return PlatformError(u"Cannot write %1: %2"_s.arg(file.fileName(), file.errorString()));
}

QString suggestedBaseName(const QString &audioPath) {
    const QString baseName = QFileInfo(audioPath).completeBaseName();
    return baseName.isEmpty() ? u"transcript"_s : baseName;
}
} // namespace

QList<TranscriptFormat> availableFormats(const Transcript &transcript) {
    QList<TranscriptFormat> formats;
    for (TranscriptFormat format : allTranscriptFormats)
        if (!transcript.segments.isEmpty() || !formatNeedsTimes(format))
            formats.append(format);
    return formats;
}

QString unavailableFormatsNote(const Transcript &transcript) {
    return transcript.segments.isEmpty()
               ? u"SubRip and WebVTT unavailable: "_s + QString::fromUtf16(noTimingsReason)
               : QString();
}

void writeTranscriptFile(const QString &path, TranscriptFormat format,
                         const Transcript &transcript) {
    const QByteArray contents = transcriptAs(format, transcript);
    QSaveFile file(path);
    // Unbuffered, so that a failed write shows here; a failure left to commit's own flush would
    // go unreported and leave a cut file in place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        throw writeError(file);
    // A short write has no error of its own; the next one says why (a full disk, a size limit).
    for (qsizetype written = 0; written < contents.size();) {
        const qint64 count = file.write(contents.constData() + written, contents.size() - written);
        if (count <= 0)
            throw writeError(file);
        written += count;
    }
    if (!file.commit())
        throw writeError(file);
}

QCoro::Task<std::optional<QString>> exportTranscript(Transcript transcript, QString audioPath) {
    const QList<TranscriptFormat> formats = availableFormats(transcript);
    QList<FileSaveDialog::Choice> choices;
    for (TranscriptFormat format : formats)
        choices.append({formatChoiceLabel(format), formatExtension(format)});
    const QString suggested = documentsDirectory() + u'/' + suggestedBaseName(audioPath) + u'.'
                              + choices.constFirst().extension;

    const auto dialog = PluginRegistry::instance().create<FileSaveDialog>();
    const std::optional<FileSaveDialog::Answer> answer =
        co_await dialog->chooseSavePath(suggested, choices);
    if (!answer)
        co_return std::nullopt;
    // The name's own extension decides; the dialog has added the selected one where it had none.
    const TranscriptFormat format =
        formatOfFileName(answer->path)
            .value_or(formats.value(answer->choice, formats.constFirst()));
    if (!formats.contains(format))
        throw PlatformError(QString::fromUtf16(noTimingsReason));
    writeTranscriptFile(answer->path, format, transcript);
    co_return answer->path;
}
