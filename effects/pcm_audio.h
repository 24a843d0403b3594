#pragma once

#include <cstddef>
#include <vector>

// Decoded sound: interleaved float samples in [-1, 1] at a rate, with a channel count.
struct PcmAudio {
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;

    std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
    double seconds() const { return sampleRate > 0 ? double(frames()) / sampleRate : 0.0; }

    // One channel's samples, de-interleaved.
    std::vector<float> channel(int index) const;
    // Puts `channelSamples` (one vector per channel, any lengths) back together, padding the
    // shorter ones with silence.
    static PcmAudio interleave(int sampleRate,
                               const std::vector<std::vector<float>> &channelSamples);
};
