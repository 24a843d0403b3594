/*
 * Maps each export format to its extension, its dialog label and its need for times. The label and
 * the file name lookup both go through `formatExtension`, so an extension is spelled in one place.
 */
#include "transcript_export/transcript_format.h"

#include <QFileInfo>

using namespace Qt::StringLiterals;

QString formatExtension(TranscriptFormat format) {
    switch (format) {
    case TranscriptFormat::Text:
        return QStringLiteral("txt");
    case TranscriptFormat::SubRip:
        return QStringLiteral("srt");
    case TranscriptFormat::WebVtt:
        return QStringLiteral("vtt");
    case TranscriptFormat::Json:
        return QStringLiteral("json");
    }
    // With no `default` above, compilers can warn when a new format lacks a case; reaching this
    // line is undefined behaviour.
    Q_UNREACHABLE();
}

QString formatChoiceLabel(TranscriptFormat format) {
    const QString extension = u" (."_s + formatExtension(format) + u')';
    switch (format) {
    case TranscriptFormat::Text:
        return u"Text"_s + extension;
    case TranscriptFormat::SubRip:
        return u"SubRip"_s + extension;
    case TranscriptFormat::WebVtt:
        return u"WebVTT"_s + extension;
    case TranscriptFormat::Json:
        return u"JSON"_s + extension;
    }
    Q_UNREACHABLE();
}

std::optional<TranscriptFormat> formatOfFileName(const QString &fileName) {
    // Takes what follows the last dot: "talk.en.SRT" gives "SRT", hence SubRip. Without a dot the
    // suffix is empty and matches nothing.
    const QString suffix = QFileInfo(fileName).suffix();
    for (TranscriptFormat format : allTranscriptFormats)
        if (suffix.compare(formatExtension(format), Qt::CaseInsensitive) == 0)
            return format;
    return std::nullopt;
}

bool formatNeedsTimes(TranscriptFormat format) {
    return format == TranscriptFormat::SubRip || format == TranscriptFormat::WebVtt;
}
