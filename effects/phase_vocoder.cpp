#include "effects/phase_vocoder.h"

#include <algorithm>
#include <cmath>
#include <fftw3.h>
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
    // Divides by the length, not the length less one, so that the window repeats evenly: a length
    // of 4 gives 0, 0.5, 1, 0.5.
    for (int i = 0; i < length; ++i)
        window[i] = float(0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / length));
    return window;
}

} // namespace

struct SpectralStream::Fft {
    explicit Fft(int frameLength)
        : frame(fftwf_alloc_real(frameLength))
        , spectrum(fftwf_alloc_complex(frameLength / 2 + 1)) {
        const std::lock_guard lock(plannerMutex);
        // Both plans are tied to these two buffers, so each frame has to be copied into them.
        // FFTW_ESTIMATE picks a plan without timing trial transforms.
        forward.reset(
            fftwf_plan_dft_r2c_1d(frameLength, frame.get(), spectrum.get(), FFTW_ESTIMATE));
        inverse.reset(
            fftwf_plan_dft_c2r_1d(frameLength, spectrum.get(), frame.get(), FFTW_ESTIMATE));
    }

    std::unique_ptr<float, FftwFree> frame;
    std::unique_ptr<fftwf_complex, FftwFree> spectrum;
    Plan forward;
    Plan inverse;
};

SpectralStream::SpectralStream(int frameLength, int hop, SpectrumRewrite rewrite)
    : m_frameLength(frameLength)
    , m_hop(hop)
    , m_rewrite(std::move(rewrite))
    , m_fft(std::make_unique<Fft>(frameLength))
    , m_window(hannWindow(frameLength)) {
    // The inverse transform comes back scaled by the frame's length.
    for (float window : m_window) {
        m_synthesisWindow.push_back(window / float(frameLength));
        m_windowPower.push_back(window * window);
    }
}

SpectralStream::~SpectralStream() = default;

void SpectralStream::process(std::span<const float> input, std::vector<float> &output) {
    m_input.insert(m_input.end(), input.begin(), input.end());
    // The frames' input goes in one erase at the end, not a hop at a time.
    std::size_t start = 0;
    for (; m_input.size() - start >= std::size_t(m_frameLength); start += std::size_t(m_hop)) {
        runFrame(m_input.data() + start);
        m_nextFrame += std::size_t(m_hop);
        emitUpTo(m_nextFrame, output);
    }
    m_input.erase(m_input.begin(), m_input.begin() + std::ptrdiff_t(start));
}

void SpectralStream::finish(std::vector<float> &output) {
    emitUpTo(m_emitted + m_sum.size(), output);
}

void SpectralStream::runFrame(const float *input) {
    float *frame = m_fft->frame.get();
    for (int i = 0; i < m_frameLength; ++i)
        frame[i] = input[i] * m_window[std::size_t(i)];
    fftwf_execute(m_fft->forward.get());
    m_rewrite({reinterpret_cast<std::complex<float> *>(m_fft->spectrum.get()),
               std::size_t(m_frameLength / 2 + 1)});
    fftwf_execute(m_fft->inverse.get());

    const std::size_t offset = m_nextFrame - m_emitted;
    const std::size_t end = offset + std::size_t(m_frameLength);
    if (m_sum.size() < end) {
        m_sum.resize(end, 0.0f);
        m_weight.resize(end, 0.0f);
    }
    float *sum = m_sum.data() + offset;
    float *weight = m_weight.data() + offset;
    for (int i = 0; i < m_frameLength; ++i) {
        sum[i] += frame[i] * m_synthesisWindow[std::size_t(i)];
        weight[i] += m_windowPower[std::size_t(i)];
    }
}

void SpectralStream::emitUpTo(std::size_t position, std::vector<float> &output) {
    const std::size_t count = std::min(position - m_emitted, m_sum.size());
    const std::size_t start = output.size();
    output.resize(start + count);
    float *emitted = output.data() + start;
    for (std::size_t i = 0; i < count; ++i)
        emitted[i] = m_weight[i] > 1e-3f ? m_sum[i] / m_weight[i] : 0.0f;
    m_sum.erase(m_sum.begin(), m_sum.begin() + std::ptrdiff_t(count));
    m_weight.erase(m_weight.begin(), m_weight.begin() + std::ptrdiff_t(count));
    m_emitted += count;
}

std::vector<float> resynthesize(const std::vector<float> &input, int frameLength, int hop,
                                const SpectrumRewrite &rewrite, const EffectProgress &progress) {
    SpectralStream stream(frameLength, hop, rewrite);
    std::vector<float> output;
    output.reserve(input.size() + 2 * std::size_t(frameLength));
    // A frame's length of silence on both sides, so that the first and last samples are covered
    // by as many frames as the middle ones.
    const std::vector<float> silence(std::size_t(frameLength), 0.0f);
    stream.process(silence, output);
    // Fed in chunks so that progress moves and a cancel can take effect between them. An empty
    // input skips the loop, and with it the division by its size.
    const std::size_t chunk = 256 * std::size_t(hop);
    for (std::size_t start = 0; start < input.size(); start += chunk) {
        progress.step(double(start) / double(input.size()));
        const std::size_t count = std::min(chunk, input.size() - start);
        stream.process(std::span(input).subspan(start, count), output);
    }
    stream.process(silence, output);
    stream.finish(output);
    progress.step(1.0);

    std::vector<float> result(input.size(), 0.0f);
    // The leading silence sets the recording back by one frame length. With a length of 8, a hop
    // of 2 and 5 input samples, 20 come out, 12 remain after the first 8, and 5 are copied.
    const std::size_t aligned = std::min(input.size(), output.size() - std::size_t(frameLength));
    std::copy_n(output.begin() + frameLength, aligned, result.begin());
    return result;
}
