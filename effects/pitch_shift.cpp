#include "effects/pitch_shift.h"

#include "effects/channel_threads.h"
#include "effects/recording_pieces.h"

#include <algorithm>
#include <cmath>
#include <rubberband/RubberBandStretcher.h>
#include <span>

namespace {

using RubberBand::RubberBandStretcher;

constexpr std::size_t blockFrames = 4096;

} // namespace

// The real-time mode with its quicker way of moving the pitch: a third quicker than the offline
// mode for the voice raised, which it shifts before stretching rather than after, and heard as
// well by the recognizer. Padded at the start and trimmed by the stretcher's delay, so that every
// word stays where it was.
std::vector<float> shiftChannelPitch(std::span<const float> input, int sampleRate, double semitones,
                                     const EffectProgress &progress) {
    RubberBandStretcher stretcher(std::size_t(sampleRate), 1,
                                  RubberBandStretcher::OptionProcessRealTime
                                      | RubberBandStretcher::OptionEngineFiner
                                      | RubberBandStretcher::OptionPitchHighSpeed
                                      | RubberBandStretcher::OptionFormantPreserved,
                                  1.0, std::pow(2.0, semitones / 12.0));
    stretcher.setMaxProcessSize(blockFrames);
    std::vector<float> output;
    const auto feed = [&](std::span<const float> samples, bool last, const EffectProgress &fed) {
        for (std::size_t frame = 0; frame < samples.size(); frame += blockFrames) {
            fed.step(double(frame) / double(samples.size()));
            const float *block = samples.data() + frame;
            const std::size_t count = std::min(blockFrames, samples.size() - frame);
            stretcher.process(&block, count, last && frame + count >= samples.size());
            for (int available = stretcher.available(); available > 0;
                 available = stretcher.available()) {
                const std::size_t end = output.size();
                output.resize(end + std::size_t(available));
                float *into = output.data() + end;
                output.resize(end + stretcher.retrieve(&into, std::size_t(available)));
            }
        }
    };
    const std::size_t delay = stretcher.getStartDelay();
    output.reserve(input.size() + delay + 2 * blockFrames);
    feed(std::vector<float>(stretcher.getPreferredStartPad(), 0.0f), false, {});
    feed(input, true, progress);
    output.erase(output.begin(), output.begin() + std::ptrdiff_t(std::min(delay, output.size())));
    output.resize(input.size(), 0.0f);
    progress.step(1.0);
    return output;
}

PcmAudio shiftPitch(const PcmAudio &input, double semitones, const EffectProgress &progress) {
    const SpanEffect shift = [&](std::span<const float> samples,
                                 const EffectProgress &spanProgress) {
        return shiftChannelPitch(samples, input.sampleRate, semitones, spanProgress);
    };
    return forEachChannelAtOnce(
        input,
        [&](const std::vector<float> &channel, int processors,
            const EffectProgress &channelProgress) {
            return inPiecesAtOnce(channel, input.sampleRate, processors, shift, channelProgress);
        },
        progress);
}
