// Fuzz entry for reading service answers: the input's first line is taken as a Content-Type
// header value and the rest as the body. The body is decoded by that header and, when it decodes,
// read both as a voices answer and as a transcription answer. Only the documented errors may come
// out; anything else, a crash or a broken invariant aborts.

#include "platform/errors.h"
#include "services/json_shapes.h"
#include "services/response_text.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    const QByteArray input =
        QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype lineEnd = input.indexOf('\n');
    const QByteArray contentType = lineEnd < 0 ? QByteArray() : input.left(lineEnd);
    const QByteArray body = lineEnd < 0 ? input : input.mid(lineEnd + 1);

    QString text;
    try {
        text = decodeResponseText(body, contentType);
    } catch (const FormatError &) {
        // Only bytes above 127 can be malformed in any of the charsets.
        if (std::all_of(body.begin(), body.end(), [](char c) { return uchar(c) < 128; }))
            std::abort();
        return 0;
    }
    // Every charset gives at most one character per byte, and plain ASCII reads the same in all.
    if (text.size() > body.size())
        std::abort();
    if (std::all_of(body.begin(), body.end(), [](char c) { return uchar(c) < 128; })
        && text != QString::fromLatin1(body))
        std::abort();

    const auto voices = voicesFromJson(text);
    try {
        transcriptFromJson(text);
    } catch (const FormatError &) {
        // Text that is not JSON cannot give a voice list either.
        if (voices)
            std::abort();
    } catch (const TypeError &) {
    }
    return 0;
}
