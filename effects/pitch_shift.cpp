/*
 * Shifts a whole recording's pitch with all channels in one stretcher, so that they stay in step.
 * The input passes through twice in equal blocks, once to be studied and once to be processed, and
 * the output is drained after each processed block. What comes out is then fitted to the input's
 * frame count and interleaved again.
 */
#include "effects/pitch_shift.h"

#include <algorithm>
#include <cmath>
#include <rubberband/RubberBandStretcher.h>

namespace {

constexpr std::size_t blockFrames = 4096;

// Pointers to each channel of `planar` starting at `frame`.
std::vector<const float *> channelPointers(const std::vector<std::vector<float>> &planar,
                                           std::size_t frame) {
    // The pointers reach into `planar`, which has to stay alive and unresized while they are in
    // use.
    std::vector<const float *> pointers;
    for (const std::vector<float> &channel : planar)
        pointers.push_back(channel.data() + frame);
    return pointers;
}

} // namespace

PcmAudio shiftPitch(const PcmAudio &input, double semitones, const EffectProgress &progress) {
    using RubberBand::RubberBandStretcher;
    // The time ratio of 1.0 keeps the length, and the semitones become a frequency ratio: 12 gives
    // 2, -5 gives about 0.749.
    RubberBandStretcher stretcher(std::size_t(input.sampleRate), std::size_t(input.channels),
                                  RubberBandStretcher::OptionProcessOffline
                                      | RubberBandStretcher::OptionEngineFiner
                                      | RubberBandStretcher::OptionFormantPreserved,
                                  1.0, std::pow(2.0, semitones / 12.0));
    const std::size_t frames = input.frames();
    stretcher.setExpectedInputDuration(frames);
    // A promise to the stretcher: no block processed below may be longer than this.
    stretcher.setMaxProcessSize(blockFrames);

    std::vector<std::vector<float>> planar;
    for (int channel = 0; channel < input.channels; ++channel)
        planar.push_back(input.channel(channel));

    // Offline, the whole input is studied first and then processed; studying is the smaller part.
    const EffectProgress studying = progress.part(0.0, 0.2);
    for (std::size_t frame = 0; frame < frames; frame += blockFrames) {
        studying.step(double(frame) / double(frames));
        const std::size_t count = std::min(blockFrames, frames - frame);
        // The last argument marks the final block: 10000 frames go in as 4096, 4096 and 1808, and
        // only the third reaches the end.
        stretcher.study(channelPointers(planar, frame).data(), count, frame + count >= frames);
    }

    std::vector<std::vector<float>> output(std::size_t(input.channels));
    const auto retrieveAvailable = [&] {
        // available() is 0 when the stretcher wants more input and -1 once it has finished, so
        // both end the loop.
        for (int available = stretcher.available(); available > 0;
             available = stretcher.available()) {
            std::vector<std::vector<float>> block(output.size(), std::vector<float>(available));
            std::vector<float *> pointers;
            for (std::vector<float> &channel : block)
                pointers.push_back(channel.data());
            const std::size_t got = stretcher.retrieve(pointers.data(), std::size_t(available));
            for (std::size_t channel = 0; channel < output.size(); ++channel)
                output[channel].insert(output[channel].end(), block[channel].begin(),
                                       block[channel].begin() + std::ptrdiff_t(got));
        }
    };
    const EffectProgress processing = progress.part(0.2, 1.0);
    for (std::size_t frame = 0; frame < frames; frame += blockFrames) {
        processing.step(double(frame) / double(frames));
        const std::size_t count = std::min(blockFrames, frames - frame);
        stretcher.process(channelPointers(planar, frame).data(), count, frame + count >= frames);
        retrieveAvailable();
    }
    retrieveAvailable();
    // The stretcher's total need not match the input exactly, so each channel is cut or filled
    // with silence to the same length.
    for (std::vector<float> &channel : output)
        channel.resize(frames, 0.0f);
    progress.step(1.0);
    return PcmAudio::interleave(input.sampleRate, output);
}
