#pragma once

#include <QList>
#include <QString>
#include <optional>

// The kinds of file a transcript can be exported as.
enum class TranscriptFormat { Text, SubRip, WebVtt, Json };

inline constexpr TranscriptFormat allTranscriptFormats[] = {
    TranscriptFormat::Text, TranscriptFormat::SubRip, TranscriptFormat::WebVtt,
    TranscriptFormat::Json};

// "txt", "srt", "vtt", "json".
QString formatExtension(TranscriptFormat format);
// The name the save dialog offers it under: "Text (.txt)", ...
QString formatChoiceLabel(TranscriptFormat format);
// The format a file name's extension names, in any case; nothing for any other extension.
std::optional<TranscriptFormat> formatOfFileName(const QString &fileName);
// Whether the format needs times, which a service that answers only text does not give.
bool formatNeedsTimes(TranscriptFormat format);
