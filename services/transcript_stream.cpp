/*
 * Sorts the lines of a streamed transcription answer by the key they carry. take handles one line
 * at a time, passing progress and segments to the listener and storing segments and the final
 * object; result, asked after the last line, joins the two.
 */
#include "services/transcript_stream.h"

#include "platform/errors.h"
#include "services/json_shapes.h"
#include "services/response_text.h"

#include <QJsonObject>

using namespace Qt::StringLiterals;

TranscriptStream::TranscriptStream(TranscriptionListener listener)
    : m_listener(std::move(listener)) {
}

void TranscriptStream::take(QByteArrayView line) {
    // Newline-delimited JSON is UTF-8 by definition.
    const QJsonValue value =
        parseJsonValue(decodeResponseText(line.toByteArray(), "application/json; charset=utf-8"));
    if (!value.isObject())
        throw TypeError(u"A line of the transcription answer is not a JSON object"_s);
    const QJsonObject object = value.toObject();

    // Tested first, so an error wins over other keys in the same object. A null error is still
    // present and throws the general sentence.
    if (const QJsonValue error = object.value(u"error"_s); !error.isUndefined()) {
        throw PlatformError(error.isString() ? error.toString()
                                             : u"The service failed without saying why"_s);
    }
    if (const QJsonValue progress = object.value(u"progress"_s); !progress.isUndefined()) {
        // A progress value that is not an object converts to an empty one, so it fails the "done"
        // check below.
        const QJsonValue done = progress.toObject().value(u"done"_s);
        const QJsonValue total = progress.toObject().value(u"total"_s);
        if (!done.isDouble())
            throw TypeError(u"A progress line of the transcription answer has no \"done\""_s);
        if (m_listener.worked) {
            m_listener.worked(done.toDouble(),
                              total.isDouble() ? std::optional(total.toDouble()) : std::nullopt);
        }
        return;
    }
    if (const QJsonValue segment = object.value(u"segment"_s); !segment.isUndefined()) {
        auto taken = segmentFromJson(segment);
        if (!taken)
            throw TypeError(u"A segment of the transcription answer has an unexpected shape"_s);
        // Stored even without a listener, because result may need it.
        m_segments.append(*taken);
        if (m_listener.segmentArrived)
            m_listener.segmentArrived(m_segments.last());
        return;
    }
    // A later object of this kind replaces an earlier one.
    m_answer = transcriptFromObject(object);
}

Transcript TranscriptStream::result() const {
    if (!m_answer)
        throw PlatformError(u"The transcription answer ended before its transcript"_s);
    Transcript transcript = *m_answer;
    // Segments in the final object take precedence; the streamed ones only fill in when it has
    // none.
    if (transcript.segments.isEmpty())
        transcript.segments = m_segments;
    return transcript;
}
