#include "effects/voice_effects.h"

#include "effects/channel_threads.h"
#include "effects/effect_recipes.h"
#include "effects/phase_vocoder.h"
#include "effects/pitch_shift.h"
#include "effects/sox_chain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace VoiceEffects {
namespace {

constexpr std::array<std::string_view, 6> ids = {"robot",    "echo",   "deep",
                                                 "chipmunk", "reverb", "whisper"};

// Every channel through the same spectral rewrite, all at once; each has a recipe of its own, as
// a rewrite keeps its working state between frames.
using SpectralRecipe = EffectRecipes::SpectralVoice (*)(int sampleRate);
PcmAudio spectral(SpectralRecipe recipe, const PcmAudio &input, const EffectProgress &progress) {
    return forEachChannelAtOnce(
        input,
        [&](const std::vector<float> &channel, int, const EffectProgress &channelProgress) {
            const EffectRecipes::SpectralVoice voice = recipe(input.sampleRate);
            return resynthesize(channel, voice.frameLength, voice.hop, voice.rewrite,
                                channelProgress);
        },
        progress);
}

// sox's effects on every channel at once, each channel through a chain of its own.
PcmAudio soxOnEveryChannel(const std::vector<SoxEffect> &effects, const PcmAudio &input,
                           const EffectProgress &progress) {
    return forEachChannelAtOnce(
        input,
        [&](std::vector<float> channel, int, const EffectProgress &channelProgress) {
            return runSoxChain({input.sampleRate, 1, std::move(channel)}, effects, channelProgress)
                .samples;
        },
        progress);
}

// Two seconds of silence let the hall's tail ring out after the last word.
PcmAudio reverb(const PcmAudio &input, const EffectProgress &progress) {
    std::vector<SoxEffect> effects{{"pad", {"0", "2"}}};
    for (SoxEffect &effect : EffectRecipes::reverb())
        effects.push_back(std::move(effect));
    return soxOnEveryChannel(effects, input, progress);
}

// Scales the whole sound down when a peak would clip, keeping its shape.
void limitToFullScale(PcmAudio &audio) {
    float peak = 0.0f;
    for (float sample : audio.samples)
        peak = std::max(peak, std::abs(sample));
    constexpr float ceiling = 0.98f;
    if (peak <= ceiling)
        return;
    // A peak of 1.4 gives a gain of 0.7, which puts the loudest sample at 0.98. Silent or empty
    // audio has a peak of 0 and has already returned, so this never divides by zero.
    for (float &sample : audio.samples)
        sample *= ceiling / peak;
}

} // namespace

bool isKnown(std::string_view id) {
    return std::ranges::find(ids, id) != ids.end();
}

PcmAudio apply(std::string_view id, const PcmAudio &input, const EffectProgress &progress) {
    PcmAudio output;
    using namespace EffectRecipes;
    if (id == "robot")
        output = spectral(robot, input, progress);
    else if (id == "echo")
        output = soxOnEveryChannel(echo(), input, progress);
    else if (id == "deep")
        output = shiftPitch(input, deepSemitones, progress);
    else if (id == "chipmunk")
        output = shiftPitch(input, chipmunkSemitones, progress);
    else if (id == "reverb")
        output = reverb(input, progress);
    else if (id == "whisper")
        output = spectral(whisper, input, progress);
    else
        throw std::invalid_argument("No voice effect is called " + std::string(id));
    limitToFullScale(output);
    return output;
}

} // namespace VoiceEffects
