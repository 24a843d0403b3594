/*
 * Turns a drop into either an absolute path or a refusal text, testing the count first and then
 * the file itself.
 */
#include "audio_file_drop.h"

#include "audio_file_choice.h"

#include <QFileInfo>

namespace {
QString refusalFor(const QUrl &url) {
    const QString name =
        url.isLocalFile() ? QFileInfo(url.toLocalFile()).fileName() : url.toDisplayString();
    // This list is written by hand and has to follow audioFileExtensions().
    return QStringLiteral("Not an audio file: ") + name
           + QStringLiteral(" (use aac, midi, mp3, ogg or wav)");
}
} // namespace

AudioFileDrop audioFileDrop(const QList<QUrl> &urls) {
    if (urls.size() != 1)
        return {std::nullopt, QStringLiteral("Drop one audio file at a time")};
    const QUrl &url = urls.constFirst();
    // The same choice as the dialog's: one existing local file with one of its extensions.
    const QFileInfo file(url.toLocalFile());
    // isFile() turns away folders and missing files; suffix() is the part after the last dot, so
    // "take.1.WAV" is tested as "WAV" and accepted.
    if (!url.isLocalFile() || !file.isFile()
        || !audioFileExtensions().contains(file.suffix(), Qt::CaseInsensitive))
        return {std::nullopt, refusalFor(url)};
    return {file.absoluteFilePath(), QString()};
}
