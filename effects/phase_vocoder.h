#pragma once

#include "effects/effect_progress.h"

#include <complex>
#include <functional>
#include <memory>
#include <span>
#include <vector>

// Short-time Fourier analysis and overlap-add resynthesis of one channel (Hann windows, FFTW),
// with each frame's spectrum rewritten by `rewrite` in between.
using SpectrumRewrite = std::function<void(std::span<std::complex<float>> bins)>;

// The same as sound arrives: frames start every `hop` samples from the first one pushed, and a
// sample comes out once no later frame covers it, `frameLength` samples after it went in.
class SpectralStream {
public:
    SpectralStream(int frameLength, int hop, SpectrumRewrite rewrite);
    ~SpectralStream();
    SpectralStream(const SpectralStream &) = delete;
    SpectralStream &operator=(const SpectralStream &) = delete;

    // Takes `input` and appends every sample it completes to `output`.
    void process(std::span<const float> input, std::vector<float> &output);
    // Appends the samples the frames so far have started, as they stand.
    void finish(std::vector<float> &output);

private:
    struct Fft;
    // One frame from `input` on, overlap-added into the output.
    void runFrame(const float *input);
    void emitUpTo(std::size_t position, std::vector<float> &output);

    int m_frameLength;
    int m_hop;
    SpectrumRewrite m_rewrite;
    std::unique_ptr<Fft> m_fft;
    std::vector<float> m_window;
    std::vector<float> m_synthesisWindow;
    std::vector<float> m_windowPower;
    // The input from the next frame's start on.
    std::vector<float> m_input;
    // Overlap-added output and window weight from the first sample not yet given out on.
    std::vector<float> m_sum;
    std::vector<float> m_weight;
    std::size_t m_nextFrame = 0;
    std::size_t m_emitted = 0;
};

// A whole recording through the stream: the output has the input's length and is aligned with
// it, the first and last samples covered by as many frames as the middle ones.
std::vector<float> resynthesize(const std::vector<float> &input, int frameLength, int hop,
                                const SpectrumRewrite &rewrite, const EffectProgress &progress);
