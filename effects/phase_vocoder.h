#pragma once

#include "effects/effect_progress.h"

#include <complex>
#include <functional>
#include <span>
#include <vector>

// Short-time Fourier analysis and overlap-add resynthesis of one channel (Hann windows, FFTW),
// with each frame's spectrum rewritten by `rewrite` in between. The output has the input's length.
using SpectrumRewrite = std::function<void(std::span<std::complex<float>> bins)>;

std::vector<float> resynthesize(const std::vector<float> &input, int frameLength, int hop,
                                const SpectrumRewrite &rewrite, const EffectProgress &progress);
