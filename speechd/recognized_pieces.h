#pragma once

#include "timed_transcript.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

// The pieces of one recording as several workers recognize them, handed back in order. Shared
// by the job and the workers that help it, so that either may end first.
class RecognizedPieces {
public:
    // A new piece, after every piece added before: its index.
    std::size_t add();
    void addSegment(std::size_t piece, TimedSegment segment);
    void finish(std::size_t piece);
    // Samples heard, of any piece.
    void addHeard(std::size_t samples) { m_heardSamples += samples; }
    double heardSeconds() const { return double(m_heardSamples) / 16000.0; }

    // A helper could not do its piece: the job fails with this.
    void fail(std::string why);
    std::optional<std::string> failure() const;
    // The job has ended early: helpers stop at their next block.
    void cancel() { m_cancelled = true; }
    bool cancelled() const { return m_cancelled; }

    // The segments that are final and in order, since the last call.
    std::vector<TimedSegment> takeReady();
    bool allFinished() const;
    // Returns when every piece has finished or one has failed, or after `patience`.
    void waitUntilAllFinished(std::chrono::milliseconds patience);

private:
    struct Piece {
        std::vector<TimedSegment> segments;
        std::size_t taken = 0;
        bool finished = false;
    };

    bool allFinishedLocked() const;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Piece> m_pieces;
    // The first piece not yet handed back whole.
    std::size_t m_next = 0;
    std::optional<std::string> m_failure;
    std::atomic<std::uint64_t> m_heardSamples = 0;
    std::atomic<bool> m_cancelled = false;
};
