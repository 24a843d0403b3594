/*
 * Turns a transcript into the bytes of an export file, with `transcriptAs` choosing the writer.
 * The two subtitle writers share `subtitleCues`, which has already timed and wrapped the lines,
 * and differ in numbering, separator and escaping. Text and JSON work on the segments directly and
 * fall back to the plain text when there are none.
 */
#include "transcript_export/transcript_writers.h"

#include "transcript_export/subtitle_cues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cmath>

using namespace Qt::StringLiterals;

using std::chrono::milliseconds;

namespace {
constexpr std::chrono::duration<double> paragraphPause{2.0};

// "HH:MM:SS" and the milliseconds after `separator`; hours take more digits past 99.
QString cueTime(milliseconds time, QChar separator) {
    // 3,725,042 ms gives 1 hour, 2 minutes, 5 seconds and 42 ms, so "01:02:05,042" with a comma.
    const qint64 total = time.count();
    return QStringLiteral("%1:%2:%3%4%5")
        .arg(total / 3'600'000, 2, 10, QChar(u'0'))
        .arg(total / 60'000 % 60, 2, 10, QChar(u'0'))
        .arg(total / 1000 % 60, 2, 10, QChar(u'0'))
        .arg(separator)
        .arg(total % 1000, 3, 10, QChar(u'0'));
}

QString cueTiming(const SubtitleCue &cue, QChar separator) {
    return cueTime(cue.start, separator) + u" --> "_s + cueTime(cue.end, separator);
}

QString webVttEscaped(QString line) {
    // The ampersand must go first, or the ones added by the other replacements would be escaped
    // again: "<" would end up as "&amp;lt;".
    return line.replace(u'&', u"&amp;"_s).replace(u'<', u"&lt;"_s).replace(u'>', u"&gt;"_s);
}

// Seconds as the service gives them, to the millisecond.
double roundedSeconds(double seconds) {
    // 1.23456 becomes 1.235.
    return std::round(seconds * 1000) / 1000;
}
} // namespace

QByteArray transcriptAsText(const Transcript &transcript) {
    // Adds the final newline only where it is missing, and leaves an empty text as an empty file.
    if (transcript.segments.isEmpty())
        return transcript.text.endsWith(u'\n') || transcript.text.isEmpty()
                   ? transcript.text.toUtf8()
                   : (transcript.text + u'\n').toUtf8();
    QString text;
    // Unset until the first segment with words, so the text never starts with a separator.
    std::optional<double> previousEnd;
    for (const TranscriptSegment &segment : transcript.segments) {
        const QString words = segment.text.simplified();
        // A blank segment leaves `previousEnd` alone, so the pause spans it: words ending at 4.0,
        // a blank, then words from 6.0 make a new paragraph.
        if (words.isEmpty())
            continue;
        // Exactly two seconds already counts as a paragraph; a shorter gap, or an overlap with its
        // negative difference, gives a space.
        if (previousEnd)
            text += std::chrono::duration<double>(segment.start - *previousEnd) >= paragraphPause
                        ? u"\n\n"_s
                        : u" "_s;
        text += words;
        previousEnd = segment.end;
    }
    return text.isEmpty() ? QByteArray() : (text + u'\n').toUtf8();
}

QByteArray transcriptAsSubRip(const Transcript &transcript) {
    QString file;
    int number = 0;
    for (const SubtitleCue &cue : subtitleCues(transcript.segments)) {
        // The empty line ends the cue. Without any cues the file is empty.
        file += QString::number(++number) + u'\n' + cueTiming(cue, u',') + u'\n'
                + cue.lines.join(u'\n') + u"\n\n"_s;
    }
    return file.toUtf8();
}

QByteArray transcriptAsWebVtt(const Transcript &transcript) {
    // The header is written even when no cues follow.
    QString file = u"WEBVTT\n\n"_s;
    for (const SubtitleCue &cue : subtitleCues(transcript.segments)) {
        file += cueTiming(cue, u'.') + u'\n';
        // Escaping comes after wrapping, so "&amp;" counts as one character towards the line
        // length and is never cut in two.
        for (const QString &line : cue.lines)
            file += webVttEscaped(line) + u'\n';
        file += u'\n';
    }
    return file.toUtf8();
}

QByteArray transcriptAsJson(const Transcript &transcript) {
    QJsonObject answer{{u"text"_s, transcript.text}};
    // Left out when unknown, so that it cannot be read as a length of zero.
    if (transcript.duration)
        answer.insert(u"duration"_s, roundedSeconds(*transcript.duration));
    // Likewise no "segments" key, rather than an empty array, when there are none; the same goes
    // for "words" below.
    if (!transcript.segments.isEmpty()) {
        QJsonArray segments;
        for (const TranscriptSegment &segment : transcript.segments) {
            QJsonObject object{{u"start"_s, roundedSeconds(segment.start)},
                               {u"end"_s, roundedSeconds(segment.end)},
                               {u"text"_s, segment.text}};
            if (!segment.words.isEmpty()) {
                QJsonArray words;
                for (const TranscriptWord &word : segment.words)
                    words.append(QJsonObject{{u"start"_s, roundedSeconds(word.start)},
                                             {u"end"_s, roundedSeconds(word.end)},
                                             {u"word"_s, word.word}});
                object.insert(u"words"_s, words);
            }
            segments.append(object);
        }
        answer.insert(u"segments"_s, segments);
    }
    // `QJsonObject` keeps its keys sorted, so the file has "duration", "segments", "text" whatever
    // the order of insertion.
    return QJsonDocument(answer).toJson(QJsonDocument::Indented);
}

QByteArray transcriptAs(TranscriptFormat format, const Transcript &transcript) {
    switch (format) {
    case TranscriptFormat::Text:
        return transcriptAsText(transcript);
    case TranscriptFormat::SubRip:
        return transcriptAsSubRip(transcript);
    case TranscriptFormat::WebVtt:
        return transcriptAsWebVtt(transcript);
    case TranscriptFormat::Json:
        return transcriptAsJson(transcript);
    }
    Q_UNREACHABLE();
}
