#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

#include <cstddef>
#include <functional>
#include <vector>

// Runs `work` for every index below `count`, all at once on threads of their own: index 0 on the
// caller's thread, reporting the progress, the others only asking whether to stop, so
// `progress.cancelled` must be safe to call from several threads. Waits for all of them, then
// throws index 0's failure, or else the first other one's.
void runAtOnce(std::size_t count,
               const std::function<void(std::size_t index, const EffectProgress &)> &work,
               const EffectProgress &progress);

// One channel's samples through an effect that treats every channel alike and apart, given its
// share of the machine's processors (at least one) to use as it can.
using ChannelEffect = std::function<std::vector<float>(std::vector<float> channel, int processors,
                                                       const EffectProgress &)>;

// Each channel of `input` through `effect`, all at once. A channel that repeats an earlier one
// sample for sample (a mono microphone recorded as stereo) is not worked on again: it gets the
// earlier one's output, and the processors go to the channels that differ.
PcmAudio forEachChannelAtOnce(const PcmAudio &input, const ChannelEffect &effect,
                              const EffectProgress &progress);
