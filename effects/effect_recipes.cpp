#include "effects/effect_recipes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <numeric>

namespace EffectRecipes {
namespace {

// Wider than the harmonic spacing of any voice, narrower than its formants.
constexpr double envelopeSmoothingHz = 500.0;

// Marsaglia's xorshift: random enough for phases, at a fraction of the Mersenne twister's cost,
// which drew a number for every bin of every 1.5 ms hop.
class PhaseNoise {
public:
    std::uint32_t next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

private:
    std::uint32_t m_state = 20261216;
};

} // namespace

// Every frame becomes its spectral envelope with no phase: one pulse at the frame's centre,
// coloured like the voice. Frames one pitch period apart make a pulse train at that one pitch. The
// magnitudes are smoothed over more than the highest voice's harmonic spacing first, or the
// speaker's own harmonics would single out their common multiples with the robot's.
SpectralVoice robot(int sampleRate) {
    const int hop = int(std::lround(sampleRate / robotPitchHz));
    const int frameLength = int(std::bit_ceil(unsigned(4 * hop)));
    const auto halfWidth =
        std::size_t(std::lround(envelopeSmoothingHz / 2 * frameLength / sampleRate));
    // Running sums of the magnitudes, so that each bin's average is one difference.
    auto magnitudes = std::make_shared<std::vector<float>>();
    auto sums = std::make_shared<std::vector<double>>();
    const auto zeroPhases = [magnitudes, sums, halfWidth](std::span<std::complex<float>> bins) {
        magnitudes->resize(bins.size());
        std::ranges::transform(bins, magnitudes->begin(),
                               [](std::complex<float> bin) { return std::sqrt(std::norm(bin)); });
        sums->resize(bins.size() + 1);
        sums->front() = 0.0;
        std::inclusive_scan(magnitudes->begin(), magnitudes->end(), sums->begin() + 1,
                            std::plus<double>(), 0.0);
        for (std::size_t k = 0; k < bins.size(); ++k) {
            const std::size_t from = k > halfWidth ? k - halfWidth : 0;
            const std::size_t to = std::min(bins.size(), k + halfWidth + 1);
            const auto average = float(((*sums)[to] - (*sums)[from]) / double(to - from));
            // The sign alternation moves the pulse from the frame's start to its centre.
            bins[k] = average * (k % 2 == 0 ? 1.0f : -1.0f);
        }
    };
    return {frameLength, hop, zeroPhases};
}

// Frames shorter than a pitch period do not resolve the harmonics, so their magnitudes are the
// spectral envelope (the formants); random phases turn the voicing into breath noise.
SpectralVoice whisper(int sampleRate) {
    const int frameLength = int(std::bit_ceil(unsigned(std::lround(sampleRate * 0.003))));
    auto noise = std::make_shared<PhaseNoise>();
    // Phases drawn from a table, as a sine and a cosine for every bin would take most of the
    // effect's time.
    constexpr int tableBits = 12;
    static const std::array<std::complex<float>, 1 << tableBits> unitPhasors = [] {
        std::array<std::complex<float>, 1 << tableBits> table;
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] =
                std::polar(1.0f, 2.0f * std::numbers::pi_v<float> * float(i) / float(table.size()));
        return table;
    }();
    const auto randomPhases = [noise](std::span<std::complex<float>> bins) {
        for (std::complex<float> &bin : bins)
            bin = std::sqrt(std::norm(bin)) * unitPhasors[noise->next() >> (32 - tableBits)];
    };
    return {frameLength, frameLength / 4, randomPhases};
}

// Three repeats 350 ms apart, each some 10 dB below the one before, after a slightly lowered
// voice: clearly heard, and far enough apart and soft enough for the next word to stand out.
std::vector<SoxEffect> echo() {
    return {{"echo", {"0.8", "0.88", "350", "0.25", "700", "0.08", "1050", "0.025"}}};
}

// sox's reverb (Freeverb) with the room at its largest and a long decay, the dry voice mixed in.
std::vector<SoxEffect> reverb() {
    return {{"reverb", {"70", "40", "100", "0", "0", "0"}}};
}

} // namespace EffectRecipes
