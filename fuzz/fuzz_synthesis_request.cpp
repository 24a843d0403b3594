// Fuzz entry for the service's synthesis requests: the JSON body of POST /api/synthesize, read and
// checked as the server does it (head first, then the body in pieces, then the end). The input's
// first line holds the declared Content-Length ("-" for none) and the sizes of the pieces; the
// rest is the body. Checked: every refusal is a 400 or 413 with a JSON error; every accepted
// request has a non-blank text within the character limit, a voice the service has and a finite
// speed from 0.25 to 4; a request that has all of these is accepted; the pieces change nothing.

#include "fuzz_input.h"
#include "json_messages.h"
#include "speech_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Small, so that inputs of a few KiB reach it.
constexpr std::size_t textLimit = 64;
// Bodies up to this size are within the service's body bound whatever the text limit.
constexpr std::size_t surelyAcceptedBodyBytes = 4096;

struct LocalService {
    Synthesizer synthesizer;
    SpeechService service{synthesizer, {1024 * 1024, textLimit}};
    std::vector<std::string> voices = synthesizer.voices();
};

LocalService &localService() {
    static LocalService instance;
    return instance;
}

// A status and body for a refusal; nothing for an accepted request (its engine work is not run).
std::optional<std::pair<unsigned, std::string>> serve(std::optional<std::uint64_t> declaredLength,
                                                      std::string_view body,
                                                      const std::vector<std::size_t> &pieces) {
    const std::unique_ptr<Request> request =
        localService().service.open({"POST", "/api/synthesize", declaredLength, nullptr});
    for (std::size_t piece = 0; !body.empty(); ++piece) {
        std::size_t size = body.size();
        if (!pieces.empty())
            size = std::min(size, std::max<std::size_t>(1, pieces[piece % pieces.size()]));
        request->receive(body.substr(0, size));
        body.remove_prefix(size);
    }
    Outcome outcome = request->finish();
    check(outcome.reply.has_value() != bool(outcome.job));
    if (!outcome.reply)
        return std::nullopt;
    const Reply &reply = *outcome.reply;
    check(reply.status == 400 || reply.status == 413);
    check(reply.contentType == JsonMessages::contentType);
    const QJsonDocument error = QJsonDocument::fromJson(QByteArray::fromStdString(reply.body));
    check(error.isObject() && error.object().size() == 1);
    check(!error.object().value(u"error"_s).toString().isEmpty());
    return std::pair(reply.status, reply.body);
}

qsizetype codePoints(const QString &text) {
    qsizetype count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!(text.at(i).isLowSurrogate() && i > 0 && text.at(i - 1).isHighSurrogate()))
            ++count;
    }
    return count;
}

bool blank(const QString &text) {
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; });
}

// Whether the body is a request the service must take: an object with a non-blank text of at
// most the limit, a voice it has (or none) and a speed from 0.25 to 4 (or none).
bool wellFormed(std::string_view body) {
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(body.data(), qsizetype(body.size())));
    if (!document.isObject())
        return false;
    const QJsonObject request = document.object();
    const QJsonValue text = request.value(u"text"_s);
    if (!text.isString() || blank(text.toString())
        || codePoints(text.toString()) > qsizetype(textLimit))
        return false;
    const QJsonValue voice = request.value(u"voice"_s);
    if (!voice.isUndefined()) {
        if (!voice.isString())
            return false;
        const std::string name = voice.toString().toStdString();
        const auto &voices = localService().voices;
        if (name != "default" && std::find(voices.begin(), voices.end(), name) == voices.end())
            return false;
    }
    const QJsonValue speed = request.value(u"speed"_s);
    if (!speed.isUndefined()) {
        if (!speed.isDouble() || !std::isfinite(speed.toDouble()) || speed.toDouble() < 0.25
            || speed.toDouble() > 4.0)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    std::string_view input(reinterpret_cast<const char *>(data), size);
    const auto plan = numbersOrGaps(takeLine(input));
    const std::optional<std::uint64_t> declaredLength = plan.empty() ? std::nullopt : plan.front();
    std::vector<std::size_t> pieces;
    for (std::size_t i = 1; i < plan.size(); ++i)
        pieces.push_back(std::size_t(plan[i].value_or(1)));

    const auto refusal = serve(declaredLength, input, pieces);
    const bool boundsKept = input.size() <= surelyAcceptedBodyBytes
                            && declaredLength.value_or(0) <= surelyAcceptedBodyBytes;
    if (boundsKept)
        check(refusal.has_value() != wellFormed(input));
    else if (!refusal)
        check(wellFormed(input));
    if (!pieces.empty())
        check(refusal == serve(declaredLength, input, {}));
    return 0;
}
