#pragma once

#include <string>
#include <vector>

// What the recognizer heard, with times in seconds from the start of the audio.
struct TimedWord {
    double start = 0;
    double end = 0;
    std::string word;
};

// One utterance: the words between two pauses (or a cut in a long stretch of speech).
struct TimedSegment {
    double start = 0;
    double end = 0;
    std::string text;
    std::vector<TimedWord> words;
};

struct TimedTranscript {
    // The segments' texts joined by single spaces.
    std::string text;
    // Seconds of audio heard.
    double duration = 0;
    std::vector<TimedSegment> segments;
};
