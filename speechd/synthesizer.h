#pragma once

#include "espeak_engine.h"
#include "flite_engine.h"

#include <string>
#include <vector>

// Every voice of the service: Flite's US English voices first, then espeak-ng's languages.
class Synthesizer {
public:
    std::vector<std::string> voices() const;
    // Resolves "default" to the first voice; false for a voice nobody offers.
    bool has(const std::string &voice) const;
    struct SpeedRange {
        double slowest;
        double fastest;
    };
    // The speeds the voice really speaks at (the audio's length follows the speed over all of
    // them); a known voice.
    SpeedRange speeds(const std::string &voice) const;
    // Thread-safe; each engine runs one synthesis at a time.
    Pcm speak(const std::string &voice, const std::string &text, double speed);

private:
    std::string resolve(const std::string &voice) const;

    FliteEngine m_flite;
    EspeakEngine m_espeak;
};
