/*
 * Decodes a response body to text by the charset its Content-Type header names. The header is
 * split into media type and charset, the two are reduced to one of three encodings, and the
 * matching decoder runs. UTF-8 and US-ASCII are strict and throw FormatError on bytes that do not
 * fit; Latin-1, which has a character for every byte, is also the fallback.
 */
#include "services/response_text.h"

#include "platform/errors.h"

#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <optional>

using namespace Qt::StringLiterals;

namespace {

enum class Charset { Utf8, UsAscii, Latin1 };

struct ContentType {
    QByteArray mediaType;              // lower case, trimmed
    std::optional<QByteArray> charset; // as sent, unquoted
};

constexpr std::array utf8Names{"utf-8", "csutf8"};
constexpr std::array asciiNames{"us-ascii",
                                "ascii",
                                "us",
                                "csascii",
                                "iso-ir-6",
                                "ansi_x3.4-1968",
                                "ansi_x3.4-1986",
                                "iso_646.irv:1991",
                                "iso646-us",
                                "ibm367",
                                "cp367"};
constexpr std::array latin1Names{"iso-8859-1", "iso_8859-1", "iso_8859-1:1987",
                                 "iso-ir-100", "latin1",     "l1",
                                 "ibm819",     "cp819",      "csisolatin1"};

// The comparison is exact and the tables are in lower case, so the name must be lowered first.
template<std::size_t N>
bool isOneOf(const QByteArray &lowerName, const std::array<const char *, N> &names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char *name) { return lowerName == name; });
}

std::optional<Charset> recognisedCharset(const QByteArray &name) {
    const QByteArray lower = name.trimmed().toLower();
    if (isOneOf(lower, utf8Names))
        return Charset::Utf8;
    if (isOneOf(lower, asciiNames))
        return Charset::UsAscii;
    if (isOneOf(lower, latin1Names))
        return Charset::Latin1;
    return std::nullopt;
}

// Parameter values may be quoted strings with backslash escapes; a header that does not follow
// the grammar still yields whatever could be read, which at worst means "no charset".
ContentType parseContentType(const QByteArray &header) {
    ContentType result;
    qsizetype at = header.indexOf(';');
    result.mediaType = header.left(at < 0 ? header.size() : at).trimmed().toLower();
    // Each round starts with at on a semicolon, and -1 ends the loop. For text/plain;
    // charset=utf-8 it starts at 10, the name ends before the equals sign at 19, and the value
    // runs to the end as no semicolon follows.
    while (at >= 0 && at < header.size()) {
        ++at; // past ';'
        const qsizetype equals = header.indexOf('=', at);
        const qsizetype nextSemicolon = header.indexOf(';', at);
        // A parameter without an equals sign of its own is skipped, so that its text does not run
        // into the next parameter's name.
        if (equals < 0 || (nextSemicolon >= 0 && nextSemicolon < equals)) {
            at = nextSemicolon;
            continue;
        }
        const QByteArray name = header.mid(at, equals - at).trimmed().toLower();
        at = equals + 1;
        while (at < header.size() && (header[at] == ' ' || header[at] == '\t'))
            ++at;
        QByteArray value;
        if (at < header.size() && header[at] == '"') {
            for (++at; at < header.size() && header[at] != '"'; ++at) {
                // The backslash is dropped and the character after it kept, so an escaped quote
                // does not end the value.
                if (header[at] == '\\' && at + 1 < header.size())
                    ++at;
                value += header[at];
            }
            // Searching from the closing quote passes over semicolons inside the quotes. If that
            // quote is absent, at equals the header's size, nothing is found and the loop ends.
            at = header.indexOf(';', at);
        } else {
            const qsizetype end = header.indexOf(';', at);
            value = header.mid(at, end < 0 ? -1 : end - at).trimmed();
            at = end;
        }
        if (name == "charset" && !result.charset)
            result.charset = value;
    }
    return result;
}

Charset charsetFor(const QByteArray &contentTypeHeader) {
    const ContentType contentType = parseContentType(contentTypeHeader);
    if (contentType.charset) {
        if (const auto charset = recognisedCharset(*contentType.charset))
            return *charset;
        // A charset that is named but not recognised, an empty one included, means Latin-1 even
        // for application/json, whose UTF-8 default needs the charset to be absent.
        return Charset::Latin1;
    }
    return contentType.mediaType == "application/json" ? Charset::Utf8 : Charset::Latin1;
}

QString decodeUtf8Strictly(const QByteArray &body) {
    // Stateless makes a sequence cut off at the end an error too; a leading byte order mark is
    // kept as a character, since the body is taken as it is.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless
                                                     | QStringDecoder::Flag::ConvertInitialBom);
    // The decoding happens in this conversion to QString, so hasError can only be asked after it.
    QString text = decoder.decode(body);
    if (decoder.hasError())
        throw FormatError(u"The response is not valid UTF-8 text"_s);
    return text;
}

QString decodeAsciiStrictly(const QByteArray &body) {
    const auto wide = std::find_if(
        body.begin(), body.end(), [](char byte) { return static_cast<unsigned char>(byte) > 127; });
    // For example, the bytes 99, 97, 102, 195, 169 are refused with byte 195 at offset 3.
    if (wide != body.end()) {
        throw FormatError(u"The response is not valid US-ASCII text: byte %1 at offset %2"_s
                              .arg(static_cast<unsigned char>(*wide))
                              .arg(wide - body.begin()));
    }
    // No byte is above 127 here, and in that range ASCII and Latin-1 agree.
    return QString::fromLatin1(body);
}

} // namespace

QString decodeResponseText(const QByteArray &body, const QByteArray &contentType) {
    switch (charsetFor(contentType)) {
    case Charset::Utf8:
        return decodeUtf8Strictly(body);
    case Charset::UsAscii:
        return decodeAsciiStrictly(body);
    case Charset::Latin1:
        break;
    }
    return QString::fromLatin1(body);
}
