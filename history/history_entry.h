#pragma once

#include "services/transcript.h"

#include <QDateTime>
#include <QString>
#include <chrono>
#include <optional>

// One piece of finished work kept in the history. Which fields are filled depends on the kind:
// a transcription keeps the audio it heard and what the service answered, a synthesis the text
// it spoke and the WAV it made, an effect the file it read and the file it wrote.
struct HistoryEntry {
    enum class Kind { Transcription = 1, Synthesis = 2, Effect = 3 };

    qint64 id = 0; // 0 until stored
    Kind kind = Kind::Transcription;
    QDateTime when;
    QString text;      // the transcript or the spoken text
    QString audioPath; // the transcribed audio, the synthesised WAV or the effect's output
    std::chrono::milliseconds audioLength{0};
    QString language;     // transcription
    QString serviceUrl;   // transcription
    QString segmentsJson; // transcription: the segments as the service gave them
    QString voice;        // synthesis
    double speed = 1.0;   // synthesis
    QString inputPath;    // effect
    QString effectId;     // effect

    // The entries the working screens record, stamped now. A length left at zero is read from
    // the audio file when the entry is stored.
    static HistoryEntry transcription(const QString &audioPath, const QString &language,
                                      const QString &serviceUrl, const Transcript &transcript,
                                      std::chrono::milliseconds audioLength = {});
    static HistoryEntry synthesis(const QString &text, const QString &voice, double speed,
                                  const QString &wavPath,
                                  std::chrono::milliseconds audioLength = {});
    static HistoryEntry effect(const QString &inputPath, const QString &effectId,
                               const QString &outputPath,
                               std::chrono::milliseconds audioLength = {});

    // A transcription's segments, back in the shape the service gave them.
    QList<TranscriptSegment> segments() const;

    friend bool operator==(const HistoryEntry &, const HistoryEntry &) = default;
};

// What one page of the list asks for: newest first, below the last row already shown.
struct HistoryQuery {
    QString search;                         // words the entries' text must hold, by prefix
    std::optional<HistoryEntry::Kind> kind; // empty for every kind
    std::optional<QDateTime> beforeWhen;    // the last row shown, to continue below it
    qint64 beforeId = 0;
    int limit = 50;
};
