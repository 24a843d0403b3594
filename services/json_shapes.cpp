/*
 * Turns the JSON answers of a speech service into typed values. Text goes through parseJsonValue
 * first, then the readers check each field's type before using it. They differ in how they fail:
 * the voice list and a single segment give nothing, a transcript throws for a wrong "text" or top
 * level, and a bad segment list counts as empty.
 */
#include "services/json_shapes.h"

#include "platform/errors.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

QJsonValue parseJsonValue(const QString &text) {
    // The JSON reader accepts only an object or an array at the top level, so the text goes in as
    // the single element of an array. Text such as "1,2" would then read as two elements, which
    // is why exactly one is required.
    QJsonParseError error;
    // Empty text becomes [], which parses without error but has size 0, so the count below refuses
    // it too; null becomes [null] and comes back as a JSON null.
    const QJsonDocument document = QJsonDocument::fromJson('[' + text.toUtf8() + ']', &error);
    if (error.error != QJsonParseError::NoError)
        throw FormatError(u"The response is not JSON: "_s + error.errorString());
    const QJsonArray wrapper = document.array();
    if (wrapper.size() != 1)
        throw FormatError(u"The response is not a single JSON value"_s);
    return wrapper.first();
}

std::optional<QStringList> voicesFromJson(const QString &text) {
    QJsonValue document;
    // Text that is not JSON ends in the same empty optional as a wrong shape, so callers have one
    // failure to handle.
    try {
        document = parseJsonValue(text);
    } catch (const FormatError &) {
        return std::nullopt;
    }
    if (!document.isObject())
        return std::nullopt;
    const QJsonValue voices = document.toObject().value(u"voices"_s);
    if (voices.isUndefined() || voices.isNull())
        return QStringList();
    if (!voices.isArray())
        return std::nullopt;
    QStringList names;
    for (const QJsonValue &voice : voices.toArray()) {
        // One entry that is not a string rejects the whole list, not just that entry.
        if (!voice.isString())
            return std::nullopt;
        names.append(voice.toString());
    }
    return names;
}

namespace {

std::optional<TranscriptWord> wordFromJson(const QJsonValue &value) {
    // A value that is not an object converts to an empty object, so its fields are undefined and
    // the type check below turns it away.
    const QJsonObject word = value.toObject();
    const QJsonValue start = word.value(u"start"_s);
    const QJsonValue end = word.value(u"end"_s);
    const QJsonValue text = word.value(u"word"_s);
    if (!start.isDouble() || !end.isDouble() || !text.isString())
        return std::nullopt;
    return TranscriptWord{start.toDouble(), end.toDouble(), text.toString()};
}

QList<TranscriptSegment> segmentsFromJson(const QJsonValue &value) {
    QList<TranscriptSegment> segments;
    for (const QJsonValue &entry : value.toArray()) {
        auto segment = segmentFromJson(entry);
        // One malformed segment drops those already read as well, so a transcript never carries a
        // list with gaps.
        if (!segment)
            return {};
        segments.append(std::move(*segment));
    }
    return segments;
}

} // namespace

std::optional<TranscriptSegment> segmentFromJson(const QJsonValue &value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject segment = value.toObject();
    const QJsonValue start = segment.value(u"start"_s);
    const QJsonValue end = segment.value(u"end"_s);
    const QJsonValue text = segment.value(u"text"_s);
    const QJsonValue words = segment.value(u"words"_s);
    if (!start.isDouble() || !end.isDouble() || !text.isString())
        return std::nullopt;
    // Absent and null words both reach the loop below as an empty array; another type, such as a
    // string, rejects the segment.
    if (!words.isUndefined() && !words.isNull() && !words.isArray())
        return std::nullopt;
    TranscriptSegment result{start.toDouble(), end.toDouble(), text.toString(), {}};
    for (const QJsonValue &entry : words.toArray()) {
        auto word = wordFromJson(entry);
        if (!word)
            return std::nullopt;
        result.words.append(std::move(*word));
    }
    return result;
}

Transcript transcriptFromObject(const QJsonObject &answer) {
    const QJsonValue text = answer.value(u"text"_s);
    Transcript transcript;
    if (!text.isUndefined() && !text.isNull()) {
        if (!text.isString())
            throw TypeError(u"The transcription answer's \"text\" is not a string"_s);
        transcript.text = text.toString();
    }
    // A duration of another type, such as the string "12.5", is passed over and leaves the field
    // as Transcript initialises it.
    if (const QJsonValue duration = answer.value(u"duration"_s); duration.isDouble())
        transcript.duration = duration.toDouble();
    transcript.segments = segmentsFromJson(answer.value(u"segments"_s));
    return transcript;
}

Transcript transcriptFromJson(const QString &text) {
    const QJsonValue document = parseJsonValue(text);
    if (!document.isObject())
        throw TypeError(u"The transcription answer is not a JSON object"_s);
    return transcriptFromObject(document.toObject());
}
