#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Mono 16-bit speech as an engine produced it.
struct Pcm {
    std::vector<std::int16_t> samples;
    int sampleRate = 0;
};

// A RIFF/WAVE file (PCM 16-bit, mono, the PCM's own rate) in memory, written by libsndfile.
std::string encodeWav(const Pcm &pcm);
