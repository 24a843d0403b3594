#pragma once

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
// FormatError for text that is not JSON and TypeError for any other shape.
QString transcriptFromJson(const QString &text);
