#include "transcript_export/subtitle_cues.h"

#include <algorithm>
#include <cmath>

using std::chrono::milliseconds;

namespace {
// A word with the time it is spoken, the unit that cues are cut between.
struct TimedWord {
    milliseconds start;
    milliseconds end;
    QString text;
};

milliseconds fromSeconds(double seconds) {
    return milliseconds(std::llround(std::max(seconds, 0.0) * 1000));
}

// What a reader counts as one character: a code point, not a UTF-16 unit.
qsizetype characterCount(const QString &text) {
    return text.size()
           - std::count_if(text.cbegin(), text.cend(), [](QChar c) { return c.isLowSurrogate(); });
}

// A word longer than a line is cut into pieces that fit, without splitting a surrogate pair.
QStringList fittingPieces(const QString &word) {
    QStringList pieces;
    QString piece;
    for (qsizetype i = 0; i < word.size(); ++i) {
        const bool pairStart = word.at(i).isHighSurrogate() && i + 1 < word.size();
        if (characterCount(piece) == maxLineLength) {
            pieces.append(piece);
            piece.clear();
        }
        piece.append(word.at(i));
        if (pairStart)
            piece.append(word.at(++i));
    }
    if (!piece.isEmpty())
        pieces.append(piece);
    return pieces;
}

// Spreads [start, end) over `texts` in proportion to their characters.
QList<TimedWord> spreadOver(const QStringList &texts, milliseconds start, milliseconds end) {
    qsizetype total = 0;
    for (const QString &text : texts)
        total += characterCount(text);
    QList<TimedWord> words;
    qsizetype before = 0;
    const auto at = [&](qsizetype characters) {
        return start + milliseconds(total ? (end - start).count() * characters / total : 0);
    };
    for (const QString &text : texts) {
        const qsizetype after = before + characterCount(text);
        words.append({at(before), at(after), text});
        before = after;
    }
    return words;
}

QList<TimedWord> timedWords(const TranscriptSegment &segment) {
    const milliseconds segmentStart = fromSeconds(segment.start);
    const milliseconds segmentEnd = std::max(segmentStart, fromSeconds(segment.end));
    QList<TimedWord> words;
    const auto addSplit = [&words](const QString &text, milliseconds start, milliseconds end) {
        words.append(spreadOver(fittingPieces(text), start, end));
    };
    if (segment.words.isEmpty()) {
        const QStringList texts = segment.text.simplified().split(u' ', Qt::SkipEmptyParts);
        for (const TimedWord &word : spreadOver(texts, segmentStart, segmentEnd))
            addSplit(word.text, word.start, word.end);
        return words;
    }
    for (const TranscriptWord &word : segment.words) {
        // A word of a few tokens ("New York") still counts as one; inner spaces are kept.
        const QString text = word.word.simplified();
        if (text.isEmpty())
            continue;
        const milliseconds start = fromSeconds(word.start);
        addSplit(text, start, std::max(start, fromSeconds(word.end)));
    }
    return words;
}

// The lines `words` wrap into, each line filled as far as it goes.
QStringList wrapped(const QList<TimedWord> &words) {
    QStringList lines;
    for (const TimedWord &word : words) {
        if (!lines.isEmpty()
            && characterCount(lines.last()) + 1 + characterCount(word.text) <= maxLineLength)
            lines.last() += u' ' + word.text;
        else
            lines.append(word.text);
    }
    return lines;
}

bool fitsOneCue(const QList<TimedWord> &words) {
    return wrapped(words).size() <= maxLinesPerCue
           && words.last().end - words.first().start <= maxCueLength;
}
} // namespace

QList<SubtitleCue> subtitleCues(const QList<TranscriptSegment> &segments) {
    QList<SubtitleCue> cues;
    milliseconds shownUntil{0};
    const auto close = [&](const QList<TimedWord> &words) {
        SubtitleCue cue;
        cue.start = std::max(words.first().start, shownUntil);
        cue.end = std::min(std::max(words.last().end, cue.start), cue.start + maxCueLength);
        cue.lines = wrapped(words);
        shownUntil = cue.end;
        cues.append(cue);
    };
    for (const TranscriptSegment &segment : segments) {
        QList<TimedWord> pending;
        for (const TimedWord &word : timedWords(segment)) {
            pending.append(word);
            if (pending.size() > 1 && !fitsOneCue(pending)) {
                pending.removeLast();
                close(pending);
                pending = {word};
            }
        }
        if (!pending.isEmpty())
            close(pending);
    }
    return cues;
}
