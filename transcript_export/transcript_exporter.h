#pragma once

#include "services/transcript.h"
#include "transcript_export/transcript_format.h"

#include <QCoroTask>
#include <QList>
#include <QString>
#include <optional>

// Why subtitles cannot be made from a transcript that has no times.
inline constexpr char16_t noTimingsReason[] = u"This service gave no timings";

// Every format when the transcript has segments; without them, only those that need no times.
QList<TranscriptFormat> availableFormats(const Transcript &transcript);

// Names the formats the transcript cannot give and why; empty when it can give them all.
QString unavailableFormatsNote(const Transcript &transcript);

// Writes the file whole or not at all: a failure leaves nothing at `path`, not even a part.
// Throws PlatformError.
void writeTranscriptFile(const QString &path, TranscriptFormat format,
                         const Transcript &transcript);

// Asks the platform's save dialog where to export, offering the available formats under the
// audio file's base name in the documents directory, and writes the file there. Answers the
// path written, or nothing when the user cancels. Throws PlatformError.
QCoro::Task<std::optional<QString>> exportTranscript(Transcript transcript, QString audioPath);
