/*
 * Workers add segments to their own piece under one mutex while the job collects them in recording
 * order. Pieces must be added in that order, since their index decides it.
 */
#include "recognized_pieces.h"

std::size_t RecognizedPieces::add() {
    std::lock_guard lock(m_mutex);
    m_pieces.emplace_back();
    return m_pieces.size() - 1;
}

void RecognizedPieces::addSegment(std::size_t piece, TimedSegment segment) {
    std::lock_guard lock(m_mutex);
    m_pieces[piece].segments.push_back(std::move(segment));
}

void RecognizedPieces::finish(std::size_t piece) {
    {
        std::lock_guard lock(m_mutex);
        m_pieces[piece].finished = true;
    }
    // Notified after the lock is released, so a woken waiter need not block on it again.
    m_changed.notify_all();
}

void RecognizedPieces::fail(std::string why) {
    {
        std::lock_guard lock(m_mutex);
        // The first failure is kept; later ones are often its consequences.
        if (!m_failure)
            m_failure = std::move(why);
    }
    m_changed.notify_all();
}

std::optional<std::string> RecognizedPieces::failure() const {
    std::lock_guard lock(m_mutex);
    return m_failure;
}

std::vector<TimedSegment> RecognizedPieces::takeReady() {
    std::lock_guard lock(m_mutex);
    std::vector<TimedSegment> ready;
    // If piece 0 is unfinished, its segments so far are returned, but those of piece 1 wait even
    // when it is done.
    while (m_next < m_pieces.size()) {
        Piece &piece = m_pieces[m_next];
        for (; piece.taken < piece.segments.size(); ++piece.taken)
            ready.push_back(std::move(piece.segments[piece.taken]));
        if (!piece.finished)
            break;
        piece.segments = {};
        ++m_next;
    }
    return ready;
}

bool RecognizedPieces::allFinished() const {
    std::lock_guard lock(m_mutex);
    return allFinishedLocked();
}

// The caller must hold the mutex, which cannot be locked twice. Without pieces the result is true.
bool RecognizedPieces::allFinishedLocked() const {
    for (const Piece &piece : m_pieces) {
        if (!piece.finished)
            return false;
    }
    return true;
}

void RecognizedPieces::waitUntilAllFinished(std::chrono::milliseconds patience) {
    std::unique_lock lock(m_mutex);
    m_changed.wait_for(lock, patience, [this] { return m_failure || allFinishedLocked(); });
}
