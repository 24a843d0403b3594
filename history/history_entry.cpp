/*
 * Builds history entries for the three kinds of work and converts transcript segments to and from
 * the JSON text an entry stores. Each factory starts from a default entry and sets just the fields
 * of its kind, leaving the id at 0 for the database to assign. Writing and reading the JSON share
 * key names, so a change to one side needs the same change in the other, and histories already
 * stored still carry the old keys.
 */
#include "history/history_entry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
// The "words" key is left out when a segment has no word timings, and segments() reads a missing
// key as an empty list. Compact output keeps the text on one line, such as
// [{"end":1.5,"start":0,"text":"Hi"}].
QString jsonOf(const QList<TranscriptSegment> &segments) {
    QJsonArray list;
    for (const TranscriptSegment &segment : segments) {
        QJsonObject object{{QStringLiteral("start"), segment.start},
                           {QStringLiteral("end"), segment.end},
                           {QStringLiteral("text"), segment.text}};
        if (!segment.words.isEmpty()) {
            QJsonArray words;
            for (const TranscriptWord &word : segment.words)
                words.append(QJsonObject{{QStringLiteral("start"), word.start},
                                         {QStringLiteral("end"), word.end},
                                         {QStringLiteral("word"), word.word}});
            object.insert(QStringLiteral("words"), words);
        }
        list.append(object);
    }
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}
} // namespace

HistoryEntry HistoryEntry::transcription(const QString &audioPath, const QString &language,
                                         const QString &serviceUrl, const Transcript &transcript,
                                         std::chrono::milliseconds audioLength) {
    HistoryEntry entry;
    entry.kind = Kind::Transcription;
    entry.when = QDateTime::currentDateTime();
    entry.text = transcript.text;
    entry.audioPath = audioPath;
    entry.audioLength = audioLength;
    entry.language = language;
    entry.serviceUrl = serviceUrl;
    entry.segmentsJson = jsonOf(transcript.segments);
    return entry;
}

// The spoken text goes into the same field as a transcript, so one search finds both kinds.
HistoryEntry HistoryEntry::synthesis(const QString &text, const QString &voice, double speed,
                                     const QString &wavPath,
                                     std::chrono::milliseconds audioLength) {
    HistoryEntry entry;
    entry.kind = Kind::Synthesis;
    entry.when = QDateTime::currentDateTime();
    entry.text = text;
    entry.voice = voice;
    entry.speed = speed;
    entry.audioPath = wavPath;
    entry.audioLength = audioLength;
    return entry;
}

// The text stays empty, so a search for words does not find effects; they appear in lists without
// a search.
HistoryEntry HistoryEntry::effect(const QString &inputPath, const QString &effectId,
                                  const QString &outputPath,
                                  std::chrono::milliseconds audioLength) {
    HistoryEntry entry;
    entry.kind = Kind::Effect;
    entry.when = QDateTime::currentDateTime();
    entry.inputPath = inputPath;
    entry.effectId = effectId;
    entry.audioPath = outputPath;
    entry.audioLength = audioLength;
    return entry;
}

// Does not fail on bad input: text that is not a JSON array gives an empty list, a missing number
// becomes 0 and a missing string an empty one.
QList<TranscriptSegment> HistoryEntry::segments() const {
    QList<TranscriptSegment> segments;
    const QJsonArray list = QJsonDocument::fromJson(segmentsJson.toUtf8()).array();
    for (const QJsonValue &value : list) {
        const QJsonObject object = value.toObject();
        TranscriptSegment segment{object.value(QStringLiteral("start")).toDouble(),
                                  object.value(QStringLiteral("end")).toDouble(),
                                  object.value(QStringLiteral("text")).toString(),
                                  {}};
        for (const QJsonValue &word : object.value(QStringLiteral("words")).toArray()) {
            const QJsonObject fields = word.toObject();
            segment.words.append({fields.value(QStringLiteral("start")).toDouble(),
                                  fields.value(QStringLiteral("end")).toDouble(),
                                  fields.value(QStringLiteral("word")).toString()});
        }
        segments.append(segment);
    }
    return segments;
}
