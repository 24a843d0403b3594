#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

#include <functional>
#include <vector>

// One channel's samples through an effect that treats every channel alike and apart.
using ChannelEffect =
    std::function<std::vector<float>(std::vector<float> channel, const EffectProgress &)>;

// Each channel of `input` through `effect`, all at once on threads of their own: the first on
// the caller's thread, reporting the progress, the others only asking whether to stop, so
// `progress.cancelled` must be safe to call from several threads. Waits for all of them, then
// throws the first channel's failure, or else any other's.
PcmAudio forEachChannelAtOnce(const PcmAudio &input, const ChannelEffect &effect,
                              const EffectProgress &progress);
