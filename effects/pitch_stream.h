#pragma once

#include <memory>
#include <span>
#include <vector>

namespace RubberBand {
class RubberBandStretcher;
}

// Mono sound moved in pitch as it arrives, with Rubber Band's real-time engine and the formants
// kept, as a recording's pitch effects keep them.
class PitchStream {
public:
    PitchStream(int sampleRate, double semitones);
    ~PitchStream();
    PitchStream(const PitchStream &) = delete;
    PitchStream &operator=(const PitchStream &) = delete;

    // Takes `input` and appends whatever the stretcher has ready to `output`.
    void process(std::span<const float> input, std::vector<float> &output);

private:
    std::unique_ptr<RubberBand::RubberBandStretcher> m_stretcher;
    std::vector<float> m_retrieved;
};
