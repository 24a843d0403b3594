/*
 * Makes artificial mono signals and measures pitch, periodicity, reverberation and spectral shape,
 * so that a test can compare sound before and after an effect. Pitch and harmonics-to-noise ratio
 * both rest on the same normalised autocorrelation and range of lags. Spectral envelopes are lists
 * of decibel values that the correlation can compare entry by entry. The functions keep no state
 * between calls.
 */
#include "signal_measures.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <fftw3.h>
#include <numbers>
#include <numeric>
#include <random>

namespace SignalMeasures {
namespace {

constexpr double pi = std::numbers::pi;

// Each term is 1 at its centre and one half at one width away: at 830 Hz the first gives 1 / (1 +
// 1). The small constant keeps harmonics far from every centre audible.
double formantGain(double frequency) {
    double gain = 0.0;
    for (auto [centre, width] : {std::pair{700.0, 130.0}, {1200.0, 150.0}, {2600.0, 250.0}})
        gain += 1.0 / (1.0 + std::pow((frequency - centre) / width, 2.0));
    return gain + 0.02;
}

void scalePeakTo(std::vector<float> &signal, float peak) {
    float largest = 0.0f;
    for (float sample : signal)
        largest = std::max(largest, std::abs(sample));
    // Silence is left as it is, since there is no peak to divide by.
    if (largest > 0.0f)
        for (float &sample : signal)
            sample *= peak / largest;
}

// The shortest and longest period searched, in samples, for pitches from 500 down to 60 Hz: 96 and
// 800 at 48000 Hz.
std::pair<int, int> pitchLags(int sampleRate) {
    return {sampleRate / 500, sampleRate / 60};
}

} // namespace

std::vector<float> sine(double frequency, double seconds, int sampleRate) {
    std::vector<float> signal(std::size_t(seconds * sampleRate));
    for (std::size_t i = 0; i < signal.size(); ++i)
        signal[i] = float(0.5 * std::sin(2.0 * pi * frequency * double(i) / sampleRate));
    return signal;
}

std::vector<float> vowel(double fundamental, double seconds, int sampleRate) {
    std::vector<float> signal(std::size_t(seconds * sampleRate), 0.0f);
    // A fundamental of 200 Hz gives 24 harmonics, the last at 4800 Hz. It must be positive for the
    // loop to end, and the sample rate should be at least 10000 Hz so that no harmonic folds back.
    for (int harmonic = 1; harmonic * fundamental < 5000.0; ++harmonic) {
        const double frequency = harmonic * fundamental;
        const double gain = formantGain(frequency);
        for (std::size_t i = 0; i < signal.size(); ++i)
            signal[i] += float(gain * std::sin(2.0 * pi * frequency * double(i) / sampleRate));
    }
    scalePeakTo(signal, 0.5f);
    return signal;
}

std::vector<float> impulse(double atSeconds, double seconds, int sampleRate) {
    std::vector<float> signal(std::size_t(seconds * sampleRate), 0.0f);
    // The position must lie inside the signal; the index is not checked.
    signal[std::size_t(atSeconds * sampleRate)] = 0.5f;
    return signal;
}

std::vector<float> noiseBurst(double burstSeconds, double seconds, int sampleRate) {
    std::vector<float> signal(std::size_t(seconds * sampleRate), 0.0f);
    // The fixed seed repeats the same noise on each run, so measurements can be compared.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> noise(-0.4f, 0.4f);
    for (std::size_t i = 0; i < std::size_t(burstSeconds * sampleRate); ++i)
        signal[i] = noise(random);
    return signal;
}

std::vector<float> middle(const std::vector<float> &signal, double margin) {
    // The margin is a share of the whole cut from each end: 0.25 of 1000 samples leaves the middle
    // 500. It must not exceed one half.
    const auto cut = std::ptrdiff_t(double(signal.size()) * margin);
    return {signal.begin() + cut, signal.end() - cut};
}

// The energy covers the whole signal but the product only the overlapping part, so even a
// perfectly periodic signal falls short of 1: about 0.9 at a lag of 100 in 1000 samples. Silence
// gives 0.
double autocorrelation(const std::vector<float> &signal, int lag) {
    double product = 0.0, energy = 0.0;
    for (std::size_t i = 0; i < signal.size(); ++i) {
        energy += double(signal[i]) * signal[i];
        if (i + lag < signal.size())
            product += double(signal[i]) * signal[i + lag];
    }
    return energy > 0.0 ? product / energy : 0.0;
}

double fundamental(const std::vector<float> &signal, int sampleRate) {
    const auto [shortest, longest] = pitchLags(sampleRate);
    // One more lag is measured on each side of the range, because the peak search looks at both
    // neighbours.
    std::vector<double> r(std::size_t(longest) + 2, 0.0);
    for (int lag = shortest - 1; lag <= longest + 1; ++lag)
        r[std::size_t(lag)] = autocorrelation(signal, lag);
    const double strongest = *std::max_element(r.begin() + shortest, r.begin() + longest + 1);
    for (int lag = shortest; lag <= longest; ++lag) {
        const double here = r[std::size_t(lag)];
        // Multiples of the period correlate almost as well as the period itself, so the first
        // strong local peak is taken rather than the highest. For 200 Hz at 48000 Hz that is lag
        // 240, not 480 or 720.
        if (here >= 0.9 * strongest && here >= r[std::size_t(lag) - 1]
            && here >= r[std::size_t(lag) + 1]) {
            const double before = r[std::size_t(lag) - 1], after = r[std::size_t(lag) + 1];
            // A parabola through the three points places the peak between whole lags. Values of
            // 0.8, 1.0 and 0.9 give a curvature of -0.3 and a shift of about 0.17 towards the
            // higher neighbour.
            const double curvature = before - 2.0 * here + after;
            const double shift = curvature != 0.0 ? 0.5 * (before - after) / curvature : 0.0;
            return sampleRate / (lag + shift);
        }
    }
    return 0.0;
}

double harmonicsToNoiseDb(const std::vector<float> &signal, int sampleRate) {
    const auto [shortest, longest] = pitchLags(sampleRate);
    double strongest = 0.0;
    for (int lag = shortest; lag <= longest; ++lag)
        strongest = std::max(strongest, autocorrelation(signal, lag));
    // The peak is taken as the periodic share of the energy: 0.9 gives 10 log10(9), about 9.5 dB.
    // The clamp avoids a zero divisor or logarithm and limits the result to about 60 dB either
    // way.
    strongest = std::clamp(strongest, 1e-6, 1.0 - 1e-6);
    return 10.0 * std::log10(strongest / (1.0 - strongest));
}

double rt60Seconds(const std::vector<float> &signal, int sampleRate) {
    // Schroeder's backward integration of the energy.
    std::vector<double> decay(signal.size() + 1, 0.0);
    for (std::size_t i = signal.size(); i-- > 0;)
        decay[i] = decay[i + 1] + double(signal[i]) * signal[i];
    const auto start = std::size_t(
        std::distance(signal.begin(), std::find_if(signal.begin(), signal.end(), [](float sample) {
                          return std::abs(sample) > 1e-4f;
                      })));
    // In a signal with no sample above the threshold, `start` is one past the end, where the extra
    // entry holds 0. Both crossings then coincide and the result is 0.
    const double total = decay[start];
    const auto crossing = [&](double db) {
        std::size_t i = start;
        while (i < signal.size() && 10.0 * std::log10(decay[i] / total) > db)
            ++i;
        return double(i) / sampleRate;
    };
    // The 20 dB fall from -5 to -25 dB is extended to 60 dB, so 0.4 s between the crossings gives
    // 1.2 s. Leaving out the first 5 dB keeps the direct sound from dominating.
    return 3.0 * (crossing(-25.0) - crossing(-5.0));
}

std::vector<double> spectralEnvelopeDb(const std::vector<float> &signal, int sampleRate) {
    constexpr int length = 2048;
    std::vector<float> frame(length);
    std::vector<std::complex<float>> spectrum(length / 2 + 1);
    // The plan is tied to these two buffers, so they are refilled for each frame and must not be
    // reallocated while it is in use.
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(
        length, frame.data(), reinterpret_cast<fftwf_complex *>(spectrum.data()), FFTW_ESTIMATE);
    std::vector<double> power(spectrum.size(), 0.0);
    // Hann-windowed frames overlap by half. A signal shorter than one frame adds no power, and its
    // whole envelope comes out at -120 dB.
    for (std::size_t start = 0; start + length <= signal.size(); start += length / 2) {
        for (int i = 0; i < length; ++i)
            frame[i] = signal[start + i] * float(0.5 - 0.5 * std::cos(2.0 * pi * i / length));
        fftwf_execute(plan);
        for (std::size_t k = 0; k < spectrum.size(); ++k)
            power[k] += std::norm(spectrum[k]);
    }
    fftwf_destroy_plan(plan);
    const double binHz = double(sampleRate) / length;
    // Smoothing reaches about 200 Hz to each side: at 48000 Hz a bin is 23.4 Hz wide, so 8 bins
    // each way and a mean over 17.
    const int half = int(200.0 / binHz);
    std::vector<double> envelope;
    for (int k = int(100.0 / binHz); k <= int(5000.0 / binHz); ++k) {
        // The window is cut at the ends of the spectrum, and the mean taken over what is inside.
        const int first = std::max(0, k - half);
        const int last = std::min(int(power.size()) - 1, k + half);
        double sum = 0.0;
        for (int j = first; j <= last; ++j)
            sum += power[std::size_t(j)];
        envelope.push_back(10.0 * std::log10(sum / (last - first + 1) + 1e-12));
    }
    return envelope;
}

// Removing the means makes the result blind to a constant offset, so envelopes differing only in
// loudness still give nearly 1. Both lists need the same length and some variation, since a
// constant one makes the divisor zero.
double correlation(const std::vector<double> &a, const std::vector<double> &b) {
    const double meanA = std::accumulate(a.begin(), a.end(), 0.0) / double(a.size());
    const double meanB = std::accumulate(b.begin(), b.end(), 0.0) / double(b.size());
    double ab = 0.0, aa = 0.0, bb = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        ab += (a[i] - meanA) * (b[i] - meanB);
        aa += (a[i] - meanA) * (a[i] - meanA);
        bb += (b[i] - meanB) * (b[i] - meanB);
    }
    return ab / std::sqrt(aa * bb);
}

} // namespace SignalMeasures
