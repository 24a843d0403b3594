#pragma once

#include "wav_encoder.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

// espeak-ng: many languages, a robotic sound. Its voices are named "espeak-" + language code
// ("espeak-de", "espeak-pt-br").
class EspeakEngine {
public:
    // Throws std::runtime_error when espeak-ng's data cannot be found.
    EspeakEngine();
    ~EspeakEngine();
    EspeakEngine(const EspeakEngine &) = delete;
    EspeakEngine &operator=(const EspeakEngine &) = delete;

    // Voice identifiers, in the order of their language codes.
    std::vector<std::string> voices() const;
    bool has(const std::string &voice) const;
    // espeak-ng speaks at 80 to 450 words a minute; 175 is its normal rate, speed 1.0.
    static constexpr double slowestSpeed = 80.0 / 175.0;
    static constexpr double fastestSpeed = 450.0 / 175.0;
    // `speed` 1.0 is espeak-ng's normal rate (175 words a minute), 2.0 twice as fast; within
    // the speeds above.
    Pcm speak(const std::string &voice, const std::string &text, double speed);

private:
    const std::string *fileOf(const std::string &voice) const;

    int m_sampleRate = 0;
    // The voice espeak-ng has loaded; loading reads its dictionary, so it is kept between calls.
    std::string m_loadedVoice;
    // Pairs of our voice name and espeak-ng's identifier (its voice file).
    std::vector<std::pair<std::string, std::string>> m_voices;
    // espeak-ng keeps one global synthesizer.
    std::mutex m_mutex;
};
