#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

#include <span>
#include <vector>

// Moves the pitch by `semitones` (negative: down) keeping the length and the timing, with Rubber
// Band's finer engine, every channel at once and a long one in pieces on the processors left. The
// spectral envelope (the formants) stays where it was: moved with the pitch, the words blur past
// what a listener or a recognizer follows.
PcmAudio shiftPitch(const PcmAudio &input, double semitones, const EffectProgress &progress);

// One channel's `samples` moved in one pass, as one piece of what `shiftPitch` does.
std::vector<float> shiftChannelPitch(std::span<const float> samples, int sampleRate,
                                     double semitones, const EffectProgress &progress);
