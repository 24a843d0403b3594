#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

// Moves the pitch by `semitones` (negative: down) keeping the length, with Rubber Band's offline
// finer engine. The spectral envelope moves with the pitch, so a voice sounds bigger or smaller.
PcmAudio shiftPitch(const PcmAudio &input, double semitones, const EffectProgress &progress);
