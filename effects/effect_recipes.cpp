#include "effects/effect_recipes.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>

namespace EffectRecipes {
namespace {

// Wider than the harmonic spacing of any voice, narrower than its formants.
constexpr double envelopeSmoothingHz = 500.0;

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
    auto sums = std::make_shared<std::vector<double>>();
    const auto zeroPhases = [sums, halfWidth](std::span<std::complex<float>> bins) {
        sums->assign(bins.size() + 1, 0.0);
        for (std::size_t k = 0; k < bins.size(); ++k)
            (*sums)[k + 1] = (*sums)[k] + std::sqrt(std::norm(bins[k]));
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
    auto random = std::make_shared<std::mt19937>(20261216);
    // Phases drawn from a table, as a sine and a cosine for every bin of every 1.5 ms hop
    // would take most of the effect's time.
    static const std::array<std::complex<float>, 4096> unitPhasors = [] {
        std::array<std::complex<float>, 4096> table;
        for (std::size_t i = 0; i < table.size(); ++i)
            table[i] =
                std::polar(1.0f, 2.0f * std::numbers::pi_v<float> * float(i) / float(table.size()));
        return table;
    }();
    const auto randomPhases = [random](std::span<std::complex<float>> bins) {
        for (std::complex<float> &bin : bins)
            bin = std::sqrt(std::norm(bin)) * unitPhasors[(*random)() % unitPhasors.size()];
    };
    return {frameLength, frameLength / 4, randomPhases};
}

// Repeats 300 ms apart, each half the one before, after a slightly lowered voice.
std::vector<SoxEffect> echo() {
    return {{"echo", {"0.8", "0.88", "300", "0.5", "600", "0.25", "900", "0.125"}}};
}

// sox's reverb (Freeverb) with the room at its largest and a long decay, the dry voice mixed in.
std::vector<SoxEffect> reverb() {
    return {{"reverb", {"70", "40", "100", "0", "0", "0"}}};
}

} // namespace EffectRecipes
