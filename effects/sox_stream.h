#pragma once

#include "effects/sox_library.h"

#include <span>
#include <vector>

// Mono sound through sox's effects as it arrives, block by block, each effect's flow called
// directly: as many samples come out as go in, and a tail (an echo's, a hall's) goes on into the
// blocks that follow.
class SoxStream {
public:
    SoxStream(int sampleRate, const std::vector<SoxEffect> &effects);
    ~SoxStream();
    SoxStream(const SoxStream &) = delete;
    SoxStream &operator=(const SoxStream &) = delete;

    void process(std::span<const float> input, std::vector<float> &output);

private:
    std::vector<sox_effect_t *> m_effects;
    std::vector<sox_sample_t> m_in;
    std::vector<sox_sample_t> m_out;
};
