/*
 * Turns raw upload and work reports into a text, a share and an estimate of the time left.
 * Uploading comes first, and the first work report ends it for good unless another upload report
 * follows. The pace is measured from the first work report to the latest.
 */
#include "screens/transcription_progress.h"

#include "screens/clock_text.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// A pace taken over less than this swings too much to promise anything.
constexpr std::chrono::seconds paceWindow{5};

std::chrono::milliseconds inMilliseconds(double seconds) {
    return std::chrono::milliseconds(qint64(seconds * 1000));
}

} // namespace

void TranscriptionProgress::uploaded(qint64 sent, qint64 total) {
    m_sent = sent;
    m_uploadTotal = total;
    // An unknown total of 0 never counts as finished.
    m_uploadDone = total > 0 && sent >= total;
}

void TranscriptionProgress::worked(double done, std::optional<double> total,
                                   Clock::time_point now) {
    m_uploadDone = true;
    m_done = done;
    // A total of zero or less is treated as unknown, which also keeps fraction() from dividing by
    // it.
    m_workTotal = total && *total > 0 ? total : std::nullopt;
    if (!m_firstReport) {
        m_firstReport = {now, done};
        return;
    }
    const auto [since, doneThen] = *m_firstReport;
    const std::chrono::duration<double> elapsed = now - since;
    // Returning here keeps the previous estimate. The last condition also rules out a division by
    // a zero pace below.
    if (!m_workTotal || elapsed < paceWindow || done <= doneThen)
        return;
    // From 10 s of audio to 70 s in 10 s of real time is a pace of 6; with a total of 370 s, the
    // remaining 300 s take 50 s.
    const double audioPerSecond = (done - doneThen) / elapsed.count();
    m_left = std::chrono::seconds(qint64(std::max(0.0, *m_workTotal - done) / audioPerSecond));
}

QString TranscriptionProgress::text() const {
    if (!m_uploadDone) {
        const qint64 percent = m_uploadTotal > 0 ? m_sent * 100 / m_uploadTotal : 0;
        return u"Uploading… %1 %"_s.arg(percent);
    }
    if (!m_done)
        return u"Transcribing…"_s;
    const QString done = clockText(inMilliseconds(*m_done));
    if (!m_workTotal)
        return u"Transcribing… "_s + done;
    return u"Transcribing… %1 of %2"_s.arg(done, clockText(inMilliseconds(*m_workTotal)));
}

bool TranscriptionProgress::determinate() const {
    return !m_uploadDone || m_workTotal.has_value();
}

double TranscriptionProgress::fraction() const {
    if (!m_uploadDone)
        return m_uploadTotal > 0 ? double(m_sent) / double(m_uploadTotal) : 0.0;
    if (!m_done || !m_workTotal)
        return 0.0;
    return std::clamp(*m_done / *m_workTotal, 0.0, 1.0);
}

QString TranscriptionProgress::timeLeft() const {
    if (!m_left)
        return {};
    // Rounds to the nearest minute: 29 s gives 0, 30 s gives 1 and 90 s gives 2.
    const auto minutes = std::lround(double(m_left->count()) / 60.0);
    if (minutes < 1)
        return u"less than a minute left"_s;
    return u"about %1 min left"_s.arg(minutes);
}
