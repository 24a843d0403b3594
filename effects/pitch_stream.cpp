#include "effects/pitch_stream.h"

#include <algorithm>
#include <cmath>
#include <rubberband/RubberBandStretcher.h>

using RubberBand::RubberBandStretcher;

namespace {
// The most handed to the stretcher at once, set up front so that it never allocates later.
constexpr std::size_t blockLimit = 4096;
} // namespace

PitchStream::PitchStream(int sampleRate, double semitones)
    // The faster engine with its short window: some 45 ms from a sound going in to its shifted
    // self coming out, where the finer engine takes 60 ms, all of what a monitor may add.
    : m_stretcher(std::make_unique<RubberBandStretcher>(
        std::size_t(sampleRate), 1,
        RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFaster
            | RubberBandStretcher::OptionWindowShort | RubberBandStretcher::OptionFormantPreserved,
        1.0, std::pow(2.0, semitones / 12.0))) {
    m_stretcher->setMaxProcessSize(blockLimit);
}

PitchStream::~PitchStream() = default;

void PitchStream::process(std::span<const float> input, std::vector<float> &output) {
    for (std::size_t start = 0; start < input.size(); start += blockLimit) {
        const float *block = input.data() + start;
        m_stretcher->process(&block, std::min(blockLimit, input.size() - start), false);
        for (int available = m_stretcher->available(); available > 0;
             available = m_stretcher->available()) {
            m_retrieved.resize(std::size_t(available));
            float *into = m_retrieved.data();
            const std::size_t got = m_stretcher->retrieve(&into, std::size_t(available));
            output.insert(output.end(), m_retrieved.begin(),
                          m_retrieved.begin() + std::ptrdiff_t(got));
        }
    }
}
