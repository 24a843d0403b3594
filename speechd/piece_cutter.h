#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

// Cuts a recording's 16 kHz samples into pieces that separate recognizers can hear at the same
// time. A piece is at least 30 s long and ends in the quietest stretch of the ten seconds after
// that, where a pause between words most likely is, so that no word is cut in two.
class PieceCutter {
public:
    struct Piece {
        // Where the piece starts in the recording.
        std::uint64_t firstSample = 0;
        std::vector<std::int16_t> samples;
    };
    // `last` is true for the recording's last piece. False stops the cutting.
    using PieceSink = std::function<bool(Piece piece, bool last)>;

    explicit PieceCutter(PieceSink sink);

    // False once the sink has stopped the cutting.
    bool feed(std::span<const std::int16_t> samples);
    // Hands over the rest as the last piece.
    bool finish();

    std::uint64_t samplesFed() const { return m_nextStart + m_buffer.size(); }

private:
    std::size_t quietestCut() const;

    PieceSink m_sink;
    std::uint64_t m_nextStart = 0;
    std::vector<std::int16_t> m_buffer;
};
