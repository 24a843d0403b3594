#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

#include <string_view>

// The voice morph effects by id: "robot", "echo", "deep", "chipmunk", "reverb", "whisper".
namespace VoiceEffects {

bool isKnown(std::string_view id);

// A new sound: `input` through the effect `id`, at the input's rate and with its channels, never
// louder than full scale. Throws EffectCancelled when `progress` asks it to stop, and
// std::invalid_argument for an unknown id.
PcmAudio apply(std::string_view id, const PcmAudio &input, const EffectProgress &progress = {});

} // namespace VoiceEffects
