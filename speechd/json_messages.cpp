/*
 * Builds each reply as a QJsonObject, serializes it compactly and pairs it with a status; lines of
 * a stream take the same path but come back as plain strings. Segments go through one helper, so a
 * whole transcript and a streamed line describe them alike. The request parser works the other way
 * round, checking the type of each member before it reads a value, and returns either filled
 * parameters or a message for the client. No state is kept between calls.
 */
#include "json_messages.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace Qt::StringLiterals;

namespace JsonMessages {
namespace {

Reply jsonReply(unsigned status, const QJsonObject &object) {
    const QByteArray json = QJsonDocument(object).toJson(QJsonDocument::Compact);
    return {status, contentType, json.toStdString(), {}};
}

// The size is passed along, so the view needs no terminating null; bytes that are not valid UTF-8
// become replacement characters instead of an error.
QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QJsonObject segmentObject(const TimedSegment &segment) {
    QJsonArray words;
    for (const TimedWord &word : segment.words)
        words.append(QJsonObject{
            {u"start"_s, word.start}, {u"end"_s, word.end}, {u"word"_s, fromUtf8(word.word)}});
    return {{u"start"_s, segment.start},
            {u"end"_s, segment.end},
            {u"text"_s, fromUtf8(segment.text)},
            {u"words"_s, words}};
}

// A reader can split the stream at newlines because compact output has none of its own: one inside
// a text is escaped as \n.
std::string line(const QJsonObject &object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString() + '\n';
}

} // namespace

Reply error(unsigned status, std::string_view message) {
    return jsonReply(status, {{u"error"_s, fromUtf8(message)}});
}

Reply voices(const std::vector<std::string> &names) {
    QJsonArray list;
    for (const std::string &name : names)
        list.append(fromUtf8(name));
    return jsonReply(200, {{u"voices"_s, list}});
}

Reply transcript(const TimedTranscript &transcript) {
    QJsonArray segments;
    for (const TimedSegment &segment : transcript.segments)
        segments.append(segmentObject(segment));
    return jsonReply(200, {{u"text"_s, fromUtf8(transcript.text)},
                           {u"duration"_s, transcript.duration},
                           {u"segments"_s, segments}});
}

Reply streamedTranscriptEnd(const TimedTranscript &transcript) {
    return jsonReply(
        200, {{u"text"_s, fromUtf8(transcript.text)}, {u"duration"_s, transcript.duration}});
}

std::string progressLine(double done, std::optional<double> total) {
    // The optional is tested, not its value, so a total of 0 stays a number and only an unknown
    // one becomes null.
    const QJsonValue totalValue = total ? QJsonValue(*total) : QJsonValue(QJsonValue::Null);
    return line({{u"progress"_s, QJsonObject{{u"done"_s, done}, {u"total"_s, totalValue}}}});
}

std::string segmentLine(const TimedSegment &segment) {
    return line({{u"segment"_s, segmentObject(segment)}});
}

Reply stopping() {
    return error(503, "The service is stopping.");
}

Reply healthy() {
    return jsonReply(200, {{u"status"_s, u"ok"_s}});
}

std::variant<SynthesisParameters, BadRequest> parseSynthesisRequest(std::string_view body) {
    QJsonParseError parseError;
    // fromRawData wraps the body without copying it, so the bytes must stay in place until parsing
    // is done.
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(body.data(), qsizetype(body.size())), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return BadRequest{
            "The request body is not valid JSON: " + parseError.errorString().toStdString() + "."};
    if (!document.isObject())
        return BadRequest{"The request body must be a JSON object."};
    const QJsonObject object = document.object();

    const QJsonValue text = object.value(u"text"_s);
    if (!text.isString())
        return BadRequest{R"(The member "text" must be a string.)"};
    const QJsonValue voice = object.value(u"voice"_s);
    // Undefined means the member is absent. A JSON null is not undefined, so {"voice": null} is
    // refused instead of getting the default.
    if (!voice.isUndefined() && !voice.isString())
        return BadRequest{R"(The member "voice" must be a string.)"};
    const QJsonValue speed = object.value(u"speed"_s);
    if (!speed.isUndefined() && !speed.isDouble())
        return BadRequest{R"(The member "speed" must be a number.)"};

    const QString textValue = text.toString();
    SynthesisParameters request;
    request.text = textValue.toStdString();
    // Counted from UCS-4 because the other forms give different sizes: one emoji such as U+1F600
    // is four bytes in UTF-8 and two units in UTF-16, but counts as 1 here.
    request.textLength = std::size_t(textValue.toUcs4().size());
    // Wrong types have returned above, so the default applies only to an absent member; an empty
    // string is kept as given.
    request.voice = voice.isString() ? voice.toString().toStdString() : "default";
    request.speed = speed.isDouble() ? speed.toDouble() : 1.0;
    return request;
}

} // namespace JsonMessages
