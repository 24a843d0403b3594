#pragma once

#include "wav_encoder.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct cst_voice_struct;

// Flite's US English voices: natural-sounding, English only.
class FliteEngine {
public:
    FliteEngine();
    ~FliteEngine();
    FliteEngine(const FliteEngine &) = delete;
    FliteEngine &operator=(const FliteEngine &) = delete;

    // Voice identifiers, best first.
    std::vector<std::string> voices() const;
    bool has(const std::string &voice) const;
    // `speed` 1.0 is the voice's normal rate, 2.0 twice as fast.
    Pcm speak(const std::string &voice, const std::string &text, double speed);

private:
    struct Voice;
    std::vector<std::unique_ptr<Voice>> m_voices;
    // Flite's voices and lexicon are shared, mutable state.
    std::mutex m_mutex;
};
