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
        if (!voice.isString())
            return std::nullopt;
        names.append(voice.toString());
    }
    return names;
}

QString transcriptFromJson(const QString &text) {
    const QJsonValue document = parseJsonValue(text);
    if (!document.isObject())
        throw TypeError(u"The transcription answer is not a JSON object"_s);
    const QJsonValue transcript = document.toObject().value(u"text"_s);
    if (transcript.isUndefined() || transcript.isNull())
        return QString();
    if (!transcript.isString())
        throw TypeError(u"The transcription answer's \"text\" is not a string"_s);
    return transcript.toString();
}
