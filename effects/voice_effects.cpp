#include "effects/voice_effects.h"

#include "effects/phase_vocoder.h"
#include "effects/pitch_shift.h"
#include "effects/sox_chain.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

namespace VoiceEffects {
namespace {

// Wider than the harmonic spacing of any voice, narrower than its formants.
constexpr double envelopeSmoothingHz = 500.0;

constexpr std::array<std::string_view, 6> ids = {"robot",    "echo",   "deep",
                                                 "chipmunk", "reverb", "whisper"};

// Each channel through the same spectral rewrite, one after another.
PcmAudio resynthesizeChannels(const PcmAudio &input, int frameLength, int hop,
                              const SpectrumRewrite &rewrite, const EffectProgress &progress) {
    std::vector<std::vector<float>> channels;
    for (int channel = 0; channel < input.channels; ++channel)
        channels.push_back(resynthesize(
            input.channel(channel), frameLength, hop, rewrite,
            progress.part(double(channel) / input.channels, double(channel + 1) / input.channels)));
    return PcmAudio::interleave(input.sampleRate, channels);
}

// Every frame becomes its spectral envelope with no phase: one pulse at the frame's centre,
// coloured like the voice. Frames one pitch period apart make a pulse train at that one pitch. The
// magnitudes are smoothed over more than the highest voice's harmonic spacing first, or the
// speaker's own harmonics would single out their common multiples with the robot's.
PcmAudio robot(const PcmAudio &input, const EffectProgress &progress) {
    const int hop = int(std::lround(input.sampleRate / robotPitchHz));
    const int frameLength = int(std::bit_ceil(unsigned(4 * hop)));
    const auto halfWidth =
        std::size_t(std::lround(envelopeSmoothingHz / 2 * frameLength / input.sampleRate));
    // Running sums of the magnitudes, so that each bin's average is one difference.
    std::vector<double> sums;
    const auto zeroPhases = [&](std::span<std::complex<float>> bins) {
        sums.assign(bins.size() + 1, 0.0);
        for (std::size_t k = 0; k < bins.size(); ++k)
            sums[k + 1] = sums[k] + std::abs(bins[k]);
        for (std::size_t k = 0; k < bins.size(); ++k) {
            const std::size_t from = k > halfWidth ? k - halfWidth : 0;
            const std::size_t to = std::min(bins.size(), k + halfWidth + 1);
            const auto average = float((sums[to] - sums[from]) / double(to - from));
            // The sign alternation moves the pulse from the frame's start to its centre.
            bins[k] = average * (k % 2 == 0 ? 1.0f : -1.0f);
        }
    };
    return resynthesizeChannels(input, frameLength, hop, zeroPhases, progress);
}

// Frames shorter than a pitch period do not resolve the harmonics, so their magnitudes are the
// spectral envelope (the formants); random phases turn the voicing into breath noise.
PcmAudio whisper(const PcmAudio &input, const EffectProgress &progress) {
    const int frameLength = int(std::bit_ceil(unsigned(std::lround(input.sampleRate * 0.003))));
    std::mt19937 random(20261216);
    std::uniform_real_distribution<float> angle(0.0f, 2.0f * std::numbers::pi_v<float>);
    const auto randomPhases = [&](std::span<std::complex<float>> bins) {
        for (std::complex<float> &bin : bins)
            bin = std::polar(std::abs(bin), angle(random));
    };
    return resynthesizeChannels(input, frameLength, frameLength / 4, randomPhases, progress);
}

// Repeats 300 ms apart, each half the one before, after a slightly lowered voice.
PcmAudio echo(const PcmAudio &input, const EffectProgress &progress) {
    return runSoxChain(
        input, {{"echo", {"0.8", "0.88", "300", "0.5", "600", "0.25", "900", "0.125"}}}, progress);
}

// sox's reverb (Freeverb) with the room at its largest and a long decay, the dry voice mixed in;
// two seconds of silence let the hall's tail ring out after the last word.
PcmAudio reverb(const PcmAudio &input, const EffectProgress &progress) {
    return runSoxChain(input, {{"pad", {"0", "2"}}, {"reverb", {"70", "40", "100", "0", "0", "0"}}},
                       progress);
}

// Scales the whole sound down when a peak would clip, keeping its shape.
void limitToFullScale(PcmAudio &audio) {
    float peak = 0.0f;
    for (float sample : audio.samples)
        peak = std::max(peak, std::abs(sample));
    constexpr float ceiling = 0.98f;
    if (peak <= ceiling)
        return;
    for (float &sample : audio.samples)
        sample *= ceiling / peak;
}

} // namespace

bool isKnown(std::string_view id) {
    return std::ranges::find(ids, id) != ids.end();
}

PcmAudio apply(std::string_view id, const PcmAudio &input, const EffectProgress &progress) {
    PcmAudio output;
    if (id == "robot")
        output = robot(input, progress);
    else if (id == "echo")
        output = echo(input, progress);
    else if (id == "deep")
        output = shiftPitch(input, deepSemitones, progress);
    else if (id == "chipmunk")
        output = shiftPitch(input, chipmunkSemitones, progress);
    else if (id == "reverb")
        output = reverb(input, progress);
    else if (id == "whisper")
        output = whisper(input, progress);
    else
        throw std::invalid_argument("No voice effect is called " + std::string(id));
    limitToFullScale(output);
    return output;
}

} // namespace VoiceEffects
