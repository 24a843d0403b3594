#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

// Moves the pitch by `semitones` (negative: down) keeping the length and the timing, with Rubber
// Band's finer engine, every channel at once. The spectral envelope (the formants) stays where it
// was: moved with the pitch, the words blur past what a listener or a recognizer follows.
PcmAudio shiftPitch(const PcmAudio &input, double semitones, const EffectProgress &progress);
