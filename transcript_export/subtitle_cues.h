#pragma once

#include "services/transcript.h"

#include <QList>
#include <QStringList>
#include <chrono>

// One subtitle as both subtitle formats show it: at most two lines of at most
// `maxLineLength` characters, on screen for at most `maxCueLength`.
struct SubtitleCue {
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds end{0};
    QStringList lines;
    friend bool operator==(const SubtitleCue &, const SubtitleCue &) = default;
};

inline constexpr int maxLineLength = 42;
inline constexpr int maxLinesPerCue = 2;
inline constexpr std::chrono::milliseconds maxCueLength{7000};

// The transcript's segments cut into cues, in order and never overlapping. A segment too long
// for one cue is split at its word times, or without them in proportion to its characters;
// segments without text give no cue.
QList<SubtitleCue> subtitleCues(const QList<TranscriptSegment> &segments);
