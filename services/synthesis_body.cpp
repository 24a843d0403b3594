/*
 * Builds the request's JSON by joining fixed keys with escaped strings and a formatted speed.
 * jsonString works on UTF-16 units and converts to UTF-8 only at the end, so what that conversion
 * cannot encode must be escaped before it.
 */
#include "services/synthesis_body.h"

#include "services/speed_format.h"

namespace {

QString hex4(char16_t unit) {
    return QStringLiteral("\\u%1").arg(static_cast<uint>(unit), 4, 16, QLatin1Char('0'));
}

// A JSON string literal. A lone surrogate cannot be written as UTF-8, so it goes out as a \u
// escape and the text still arrives unchanged.
QByteArray jsonString(const QString &text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        switch (unit) {
        case u'"':
            out += QLatin1String("\\\"");
            continue;
        case u'\\':
            out += QLatin1String("\\\\");
            continue;
        case u'\b':
            out += QLatin1String("\\b");
            continue;
        case u'\f':
            out += QLatin1String("\\f");
            continue;
        case u'\n':
            out += QLatin1String("\\n");
            continue;
        case u'\r':
            out += QLatin1String("\\r");
            continue;
        case u'\t':
            out += QLatin1String("\\t");
            continue;
        default:
            break;
        }
        // JSON forbids raw control characters; those without a short escape end up here.
        if (unit < 0x20) {
            out += hex4(unit);
        } else if (QChar::isHighSurrogate(unit) && i + 1 < text.size()
                   && text.at(i + 1).isLowSurrogate()) {
            out += text.at(i);
            // The increment consumes the low half too, or the next pass would escape it as a lone
            // surrogate.
            out += text.at(++i);
        } else if (QChar::isSurrogate(unit)) {
            out += hex4(unit);
        } else {
            out += text.at(i);
        }
    }
    out += QLatin1Char('"');
    return out.toUtf8();
}

} // namespace

// Text "hi", voice "a" and speed 1 give {"text":"hi","voice":"a","speed":1.0}.
QByteArray synthesisBody(const QString &text, const QString &voice, double speed) {
    return "{\"text\":" + jsonString(text) + ",\"voice\":" + jsonString(voice)
           + ",\"speed\":" + formatSpeed(speed) + '}';
}
