/*
 * Collects samples in a buffer until it holds 40 s, cuts it at the quietest place in the last 10 s
 * and passes the front to the sink; what lies behind the cut begins the next piece. Callers feed
 * in order and then finish once, which sends the remainder. The sink runs inside these calls, on
 * the caller's thread.
 */
#include "piece_cutter.h"

#include "recognizer.h"

#include <algorithm>
#include <limits>

namespace {

constexpr std::size_t samplesPerSecond = 16000;
constexpr std::size_t shortestPiece = 30 * samplesPerSecond;
constexpr std::size_t longestPiece = 40 * samplesPerSecond;
// Energy is compared over frames of 10 ms; a cut lies in the middle of the quietest 0.4 s.
constexpr std::size_t frameSamples = samplesPerSecond / 100;
constexpr std::size_t quietFrames = 40;

// Full-scale samples give at most 2^30 each, so the sum needs 64 bits: a loud frame of 160 samples
// reaches about 1.7e11.
std::uint64_t energy(std::span<const std::int16_t> frame) {
    std::uint64_t sum = 0;
    for (const std::int16_t sample : frame)
        sum += std::uint64_t(std::int64_t(sample) * sample);
    return sum;
}

} // namespace

PieceCutter::PieceCutter(PieceSink sink)
    : m_sink(std::move(sink)) {
    m_buffer.reserve(longestPiece);
}

bool PieceCutter::feed(std::span<const std::int16_t> samples) {
    while (!samples.empty()) {
        // The buffer is never filled past longestPiece, so quietestCut() always searches exactly
        // 10 s, however large the input is.
        const std::size_t take = std::min(longestPiece - m_buffer.size(), samples.size());
        m_buffer.insert(m_buffer.end(), samples.begin(), samples.begin() + take);
        samples = samples.subspan(take);
        if (m_buffer.size() < longestPiece)
            continue;
        const std::size_t cut = quietestCut();
        const auto cutAt = m_buffer.begin() + std::ptrdiff_t(cut);
        Piece piece{m_nextStart, std::vector<std::int16_t>(m_buffer.begin(), cutAt)};
        // Buffer and start move on together before the sink is called, so samplesFed() stays right
        // even if it refuses. A cut at 560000 leaves 80000 samples for the next piece.
        m_buffer.erase(m_buffer.begin(), cutAt);
        m_nextStart += cut;
        if (!m_sink(std::move(piece), false))
            return false;
    }
    return true;
}

bool PieceCutter::finish() {
    if (m_buffer.empty())
        return true;
    Piece piece{m_nextStart, std::move(m_buffer)};
    // The count comes from the piece, as the buffer has been moved from.
    m_nextStart += piece.samples.size();
    m_buffer = {};
    return m_sink(std::move(piece), true);
}

std::size_t PieceCutter::quietestCut() const {
    const std::span<const std::int16_t> searched =
        std::span(m_buffer).subspan(shortestPiece, longestPiece - shortestPiece);
    std::vector<std::uint64_t> frames;
    for (std::size_t at = 0; at + frameSamples <= searched.size(); at += frameSamples)
        frames.push_back(energy(searched.subspan(at, frameSamples)));
    std::uint64_t window = 0;
    std::uint64_t quietest = std::numeric_limits<std::uint64_t>::max();
    std::size_t quietestStart = 0;
    for (std::size_t frame = 0; frame < frames.size(); ++frame) {
        // A running sum over 40 frames: the newest is added and the one that drops out is
        // subtracted. It is first complete at frame 39, and the strict comparison keeps the
        // earliest of equally quiet windows.
        window += frames[frame];
        if (frame >= quietFrames)
            window -= frames[frame - quietFrames];
        if (frame + 1 >= quietFrames && window < quietest) {
            quietest = window;
            quietestStart = frame + 1 - quietFrames;
        }
    }
    // With quietestStart 100 the middle is 480000 + 120 * 160 = 499200, or 31.2 s, before it is
    // rounded to the nearest block.
    const std::size_t middle = shortestPiece + (quietestStart + quietFrames / 2) * frameSamples;
    // On the recognizer's block grid, where it looks for pauses: a piece's recognizer then
    // splits its utterances where one recognizer hearing the whole recording would.
    return (middle + Recognizer::blockSamples / 2) / Recognizer::blockSamples
           * Recognizer::blockSamples;
}
