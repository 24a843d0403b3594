#pragma once

#include <QList>
#include <QString>
#include <chrono>
#include <optional>

// What a transcription answers. A service that gives only "text" leaves `duration` empty and
// `segments` empty; times are seconds from the start of the uploaded audio.
struct TranscriptWord {
    double start = 0;
    double end = 0;
    QString word;
    friend bool operator==(const TranscriptWord &, const TranscriptWord &) = default;
};

struct TranscriptSegment {
    double start = 0;
    double end = 0;
    QString text;
    QList<TranscriptWord> words; // empty when the service gave no word times
    // Where the segment starts, as the player seeks.
    std::chrono::microseconds startTime() const {
        return std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::duration<double>(start));
    }
    friend bool operator==(const TranscriptSegment &, const TranscriptSegment &) = default;
};

struct Transcript {
    QString text;
    std::optional<double> duration;
    QList<TranscriptSegment> segments;
    friend bool operator==(const Transcript &, const Transcript &) = default;
};
