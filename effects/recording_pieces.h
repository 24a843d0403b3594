#pragma once

#include "effects/effect_progress.h"

#include <functional>
#include <span>
#include <vector>

// A stretch of one channel through an effect whose output is as long as its input and aligned
// with it.
using SpanEffect =
    std::function<std::vector<float>(std::span<const float> samples, const EffectProgress &)>;

// `samples` through `effect` in up to `processors` pieces of at least 10 s, all at once, so that
// a long recording is heard on every processor. A piece is cut in the quietest 50 ms near its
// even share, between words, and hands the effect half a second more on either side to settle in
// and ring out; the outputs are joined with a 10 ms cross-fade at the cuts.
std::vector<float> inPiecesAtOnce(const std::vector<float> &samples, int sampleRate, int processors,
                                  const SpanEffect &effect, const EffectProgress &progress);
