#include "effects/recording_pieces.h"

#include "effects/channel_threads.h"

#include <algorithm>
#include <cstddef>

namespace {

constexpr double shortestPieceSeconds = 10.0;
constexpr double cutSearchSeconds = 2.0;
constexpr double quietWindowSeconds = 0.05;
constexpr double contextSeconds = 0.5;
constexpr double crossFadeSeconds = 0.01;

// The middle of the quietest window around `target`, by the running sums of squares.
std::size_t quietestNear(const std::vector<double> &energy, std::size_t target, std::size_t reach,
                         std::size_t window) {
    const std::size_t from = target > reach ? target - reach : 0;
    const std::size_t to = std::min(target + reach, energy.size() - 1 - window);
    std::size_t best = target;
    double least = -1.0;
    for (std::size_t start = from; start <= to; ++start) {
        const double sum = energy[start + window] - energy[start];
        if (least < 0.0 || sum < least) {
            least = sum;
            best = start + window / 2;
        }
    }
    return best;
}

std::vector<std::size_t> cuts(const std::vector<float> &samples, int sampleRate, int pieces) {
    std::vector<double> energy(samples.size() + 1, 0.0);
    for (std::size_t i = 0; i < samples.size(); ++i)
        energy[i + 1] = energy[i] + double(samples[i]) * samples[i];
    const auto seconds = [sampleRate](double length) {
        return std::size_t(length * sampleRate);
    };
    std::vector<std::size_t> result{0};
    for (int piece = 1; piece < pieces; ++piece)
        result.push_back(quietestNear(energy, samples.size() * std::size_t(piece) / pieces,
                                      seconds(cutSearchSeconds), seconds(quietWindowSeconds)));
    result.push_back(samples.size());
    return result;
}

} // namespace

std::vector<float> inPiecesAtOnce(const std::vector<float> &samples, int sampleRate, int processors,
                                  const SpanEffect &effect, const EffectProgress &progress) {
    const auto longest = int(double(samples.size()) / (shortestPieceSeconds * sampleRate));
    const int pieces = std::clamp(longest, 1, std::max(processors, 1));
    if (pieces == 1)
        return effect(samples, progress);

    const std::vector<std::size_t> cut = cuts(samples, sampleRate, pieces);
    const auto context = std::size_t(contextSeconds * sampleRate);
    // Each piece's output, from `starts[piece]` on, a context before its cut.
    std::vector<std::size_t> starts;
    for (int piece = 0; piece < pieces; ++piece)
        starts.push_back(cut[std::size_t(piece)] > context ? cut[std::size_t(piece)] - context : 0);
    std::vector<std::vector<float>> outputs(static_cast<std::size_t>(pieces));
    runAtOnce(
        outputs.size(),
        [&](std::size_t piece, const EffectProgress &pieceProgress) {
            const std::size_t end = std::min(cut[piece + 1] + context, samples.size());
            outputs[piece] = effect(std::span(samples).subspan(starts[piece], end - starts[piece]),
                                    pieceProgress);
        },
        progress);

    std::vector<float> joined(samples.size());
    const auto at = [&](std::size_t piece, std::size_t sample) {
        return outputs[piece][sample - starts[piece]];
    };
    const auto halfFade = std::size_t(crossFadeSeconds * sampleRate / 2);
    for (std::size_t piece = 0; piece < outputs.size(); ++piece) {
        const std::size_t from = piece == 0 ? 0 : cut[piece] + halfFade;
        const std::size_t to =
            piece + 1 == outputs.size() ? samples.size() : cut[piece + 1] - halfFade;
        for (std::size_t sample = from; sample < to; ++sample)
            joined[sample] = at(piece, sample);
        if (piece == 0)
            continue;
        for (std::size_t sample = cut[piece] - halfFade; sample < cut[piece] + halfFade; ++sample) {
            const float incoming = float(sample + halfFade - cut[piece]) / float(2 * halfFade);
            joined[sample] =
                (1.0f - incoming) * at(piece - 1, sample) + incoming * at(piece, sample);
        }
    }
    return joined;
}
