#pragma once

#include "services/transcript.h"
#include "transcript_export/transcript_format.h"

#include <QByteArray>

// The file contents of each export format, in UTF-8 without a byte order mark.

// The transcript as running text, a paragraph ending where the speaker pauses for two seconds or
// more; the answered text as it is when there are no segments.
QByteArray transcriptAsText(const Transcript &transcript);
// SubRip cues, numbered from 1.
QByteArray transcriptAsSubRip(const Transcript &transcript);
// WebVTT cues, their text escaped so that no markup or timing arrow can appear in it.
QByteArray transcriptAsWebVtt(const Transcript &transcript);
// The answer object as the service gives it: "text", "duration" and "segments" with their words.
QByteArray transcriptAsJson(const Transcript &transcript);

QByteArray transcriptAs(TranscriptFormat format, const Transcript &transcript);
