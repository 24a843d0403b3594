#include "effects/phase_vocoder.h"

#include <cmath>
#include <fftw3.h>
#include <memory>
#include <mutex>
#include <numbers>

namespace {

struct PlanDestroy {
    void operator()(fftwf_plan plan) const { fftwf_destroy_plan(plan); }
};
using Plan = std::unique_ptr<std::remove_pointer_t<fftwf_plan>, PlanDestroy>;

struct FftwFree {
    void operator()(void *memory) const { fftwf_free(memory); }
};

// FFTW's planner is not thread-safe; only its execution is.
std::mutex plannerMutex;

std::vector<float> hannWindow(int length) {
    std::vector<float> window(length);
    for (int i = 0; i < length; ++i)
        window[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / length));
    return window;
}

} // namespace

std::vector<float> resynthesize(const std::vector<float> &input, int frameLength, int hop,
                                const SpectrumRewrite &rewrite, const EffectProgress &progress) {
    const int bins = frameLength / 2 + 1;
    std::unique_ptr<float, FftwFree> frame(fftwf_alloc_real(frameLength));
    std::unique_ptr<fftwf_complex, FftwFree> spectrum(fftwf_alloc_complex(bins));
    Plan forward, inverse;
    {
        const std::lock_guard lock(plannerMutex);
        forward.reset(
            fftwf_plan_dft_r2c_1d(frameLength, frame.get(), spectrum.get(), FFTW_ESTIMATE));
        inverse.reset(
            fftwf_plan_dft_c2r_1d(frameLength, spectrum.get(), frame.get(), FFTW_ESTIMATE));
    }
    const std::vector<float> window = hannWindow(frameLength);

    // A frame's length of silence on both sides, so that the first and last samples are covered
    // by as many frames as the middle ones.
    const std::size_t length = input.size();
    std::vector<float> padded(length + 2 * std::size_t(frameLength), 0.0f);
    std::copy(input.begin(), input.end(), padded.begin() + frameLength);
    std::vector<float> output(padded.size(), 0.0f);
    std::vector<float> weight(padded.size(), 0.0f);

    const std::span<std::complex<float>> spectrumBins(
        reinterpret_cast<std::complex<float> *>(spectrum.get()), std::size_t(bins));
    const std::size_t lastStart = padded.size() - frameLength;
    for (std::size_t start = 0; start <= lastStart; start += hop) {
        if ((start / hop) % 256 == 0)
            progress.step(double(start) / double(lastStart + 1));
        for (int i = 0; i < frameLength; ++i)
            frame.get()[i] = padded[start + i] * window[i];
        fftwf_execute(forward.get());
        rewrite(spectrumBins);
        fftwf_execute(inverse.get());
        for (int i = 0; i < frameLength; ++i) {
            output[start + i] += frame.get()[i] / float(frameLength) * window[i];
            weight[start + i] += window[i] * window[i];
        }
    }
    progress.step(1.0);

    std::vector<float> result(length);
    for (std::size_t i = 0; i < length; ++i) {
        const float w = weight[i + frameLength];
        result[i] = w > 1e-3f ? output[i + frameLength] / w : 0.0f;
    }
    return result;
}
