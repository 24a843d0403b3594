#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <optional>

// What the screen says about a running transcription: the upload's share while it goes out,
// then how far the service has got in the audio and, once its pace can be judged, the time left.
class TranscriptionProgress {
public:
    using Clock = std::chrono::steady_clock;

    void uploaded(qint64 sent, qint64 total);
    void worked(double done, std::optional<double> total, Clock::time_point now);

    // "Uploading… 42 %", "Transcribing… 1:23 of 40:00", or "Transcribing…" before any report.
    QString text() const;
    // Whether there is a share to show on a bar, rather than a spinner.
    bool determinate() const;
    // The share done, from 0 to 1.
    double fraction() const;
    // "about 6 min left", or empty while there is too little to go by.
    QString timeLeft() const;

private:
    bool m_uploadDone = false;
    qint64 m_sent = 0;
    qint64 m_uploadTotal = 0;
    std::optional<double> m_done;
    std::optional<double> m_workTotal;
    // The first report of the work, from which the pace is measured.
    std::optional<std::pair<Clock::time_point, double>> m_firstReport;
    std::optional<std::chrono::seconds> m_left;
};
