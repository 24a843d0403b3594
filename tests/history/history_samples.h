/*
 * Fills in HistoryEntry values for the tests, with the moment, and for two of them the text, left
 * to the caller and the rest fixed. The paths are only strings and no file is made, so a test that
 * plays or looks for audio puts its own path in the entry first.
 */
#pragma once

#include "history/history_entry.h"

#include <QDateTime>

// Entries of each kind as the working screens record them, at a given moment.
inline HistoryEntry transcriptionAt(const QDateTime &when, const QString &text) {
    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::Transcription;
    entry.when = when;
    entry.text = text;
    entry.audioPath = QStringLiteral("/music/interview.wav");
    // A length that is not a whole second: 61500 ms is listed as 1:01, the half second dropped.
    entry.audioLength = std::chrono::milliseconds(61500);
    entry.language = QStringLiteral("en");
    entry.serviceUrl = QStringLiteral("http://127.0.0.1:7395");
    // The timed line says "hello" whatever text is passed.
    entry.segmentsJson = QStringLiteral(
        R"([{"start":0,"end":1.5,"text":"hello","words":[{"start":0,"end":1.5,"word":"hello"}]}])");
    return entry;
}

inline HistoryEntry synthesisAt(const QDateTime &when, const QString &text) {
    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::Synthesis;
    entry.when = when;
    entry.text = text;
    entry.audioPath = QStringLiteral("/docs/tts_1700000000000.wav");
    entry.audioLength = std::chrono::milliseconds(2300);
    entry.voice = QStringLiteral("slt");
    entry.speed = 1.25;
    return entry;
}

inline HistoryEntry effectAt(const QDateTime &when) {
    HistoryEntry entry;
    entry.kind = HistoryEntry::Kind::Effect;
    entry.when = when;
    entry.inputPath = QStringLiteral("/docs/recording.wav");
    entry.effectId = QStringLiteral("robot");
    entry.audioPath = QStringLiteral("/docs/robot_1700000000000.wav");
    entry.audioLength = std::chrono::milliseconds(4000);
    return entry;
}
