#pragma once

#include "services/transcript.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <optional>

// Any single JSON value, scalars at the top level included. Throws FormatError when the text is
// not exactly one JSON value.
QJsonValue parseJsonValue(const QString &text);

// The voice list in a voices answer: "voices" absent or null gives an empty list, an array of
// strings gives those strings in order. Any other shape, or text that is not JSON, gives nothing.
std::optional<QStringList> voicesFromJson(const QString &text);

// The transcript in a transcription answer: "text" absent or null gives the empty text. Throws
// FormatError for text that is not JSON and TypeError for any other shape. "duration" and
// "segments" are taken when they have the expected shape; otherwise the answer counts as one
// without them, as from a service that gives only text.
Transcript transcriptFromJson(const QString &text);
Transcript transcriptFromObject(const QJsonObject &answer);

// One timed segment: "start", "end" (seconds), "text" and optionally "words", each with "start",
// "end" and "word". Nothing when any of it has another shape.
std::optional<TranscriptSegment> segmentFromJson(const QJsonValue &value);
