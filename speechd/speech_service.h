#pragma once

#include "request.h"
#include "synthesizer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

// The four endpoints of the speech service and their limits: GET /health, GET /api/voices,
// POST /api/synthesize (JSON in, WAV out) and POST /api/transcribe (multipart in, JSON out).
class SpeechService {
public:
    struct Limits {
        // A three-hour recording as the application makes it (44.1 kHz stereo) is about 1.9 GB.
        std::uint64_t uploadBytes = 4ull * 1024 * 1024 * 1024;
        std::size_t textCharacters = 20'000;
    };

    SpeechService(Synthesizer &synthesizer, Limits limits);

    std::unique_ptr<Request> open(const RequestHead &head);

private:
    Synthesizer &m_synthesizer;
    Limits m_limits;
    Reply m_voices;
};
