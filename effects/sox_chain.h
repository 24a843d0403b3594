#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"
#include "effects/sox_library.h"

#include <vector>

// Runs `input` through sox's effects library, the effects in order; the output keeps the input's
// rate and channels and may be longer (echo and reverb tails).
PcmAudio runSoxChain(const PcmAudio &input, const std::vector<SoxEffect> &effects,
                     const EffectProgress &progress);
