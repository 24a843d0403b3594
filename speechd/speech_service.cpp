/*
 * Turns a request's head into an object that takes the body piece by piece and ends in an answer
 * or a job. open() chooses it by path and method: fixed answers and refusals become a FixedReply,
 * while the two POST paths get a class of their own. In those, receive() enforces the size bounds
 * as bytes arrive, and finish() then checks the input and returns the first error it meets, or
 * else a job for a worker thread. A job owns what it needs from its request, except the
 * synthesizer, which it holds by reference and which must outlive it.
 */
#include "speech_service.h"

#include "json_messages.h"
#include "multipart_upload.h"
#include "recognizer.h"
#include "transcription.h"

#include <cmath>
#include <cstdio>
#include <string_view>

namespace {

using JsonMessages::error;

// Inclusive bounds for every voice; the voice's own range is checked after them. The error message
// in finish() spells out both numbers, so they have to change together.
constexpr double slowestSpeed = 0.25;
constexpr double fastestSpeed = 4.0;

// Rounds down to whole mebibytes: the default upload limit of 4,294,967,296 bytes reads "4096
// MiB", and a limit below one mebibyte would read "0 MiB".
std::string mebibytes(std::uint64_t bytes) {
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
}

// Rounds to the nearest hundredth, so a caller that needs a true bound rounds it in the right
// direction first.
std::string twoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

Reply methodNotAllowed(const char *allowed) {
    Reply reply = error(405, std::string("This path only answers ") + allowed + ".");
    reply.headers.emplace_back("Allow", allowed);
    return reply;
}

std::string supportedLanguages() {
    std::string list;
    for (const std::string &code : Recognizer::languages())
        list += (list.empty() ? "" : ", ") + code;
    return list;
}

// POST /api/synthesize: a small JSON body, kept in memory up to a bound that fits the longest
// allowed text even with every character escaped.
class SynthesisRequest : public Request {
public:
    SynthesisRequest(const RequestHead &head, Synthesizer &synthesizer,
                     const SpeechService::Limits &limits)
        : m_synthesizer(synthesizer)
        , m_limits(limits)
        , m_maxBodyBytes(limits.textCharacters * 12 + 4096)
        , m_tooLarge(head.contentLength && *head.contentLength > m_maxBodyBytes) {}

    void receive(std::string_view bytes) override {
        if (m_tooLarge)
            return;
        // Checked before appending, so m_body never exceeds the bound, even when no length was
        // announced.
        if (m_body.size() + bytes.size() > m_maxBodyBytes) {
            m_tooLarge = true;
            m_body = {};
            return;
        }
        m_body.append(bytes);
    }

    Outcome finish() override {
        const std::string textLimit = std::to_string(m_limits.textCharacters) + " characters";
        // Comes before parsing, because the body is empty or incomplete by now and would be
        // reported as bad JSON instead of as too long.
        if (m_tooLarge)
            return {error(413, "The text is longer than the limit of " + textLimit + "."), {}};
        auto parsed = JsonMessages::parseSynthesisRequest(m_body);
        if (auto *bad = std::get_if<JsonMessages::BadRequest>(&parsed))
            return {error(400, bad->message), {}};
        auto request = std::get<JsonMessages::SynthesisParameters>(std::move(parsed));
        // The byte bound alone does not enforce the character limit: 30,000 plain ASCII letters
        // fit into 244,096 bytes but exceed 20,000 characters.
        if (request.textLength > m_limits.textCharacters)
            return {error(413, "The text has " + std::to_string(request.textLength)
                                   + " characters; the limit is " + textLimit + "."),
                    {}};
        if (request.text.find_first_not_of(" \t\r\n") == std::string::npos)
            return {error(400, "The text is empty."), {}};
        // NaN compares false with both bounds and would slip through without the isfinite() test.
        if (!std::isfinite(request.speed) || request.speed < slowestSpeed
            || request.speed > fastestSpeed)
            return {error(400, R"(The "speed" must be between 0.25 and 4.)"), {}};
        // Has to precede speeds(), which expects a known voice and would give an unknown one the
        // espeak range.
        if (!m_synthesizer.has(request.voice))
            return {error(400, "There is no voice \"" + request.voice
                                   + "\"; GET /api/voices lists the voices."),
                    {}};
        // No silent clamping: a speed the voice cannot do is refused, naming what it can.
        const Synthesizer::SpeedRange speeds = m_synthesizer.speeds(request.voice);
        // The bounds in the message are rounded inward, so a client that sends back the number it
        // was told is accepted: a slowest speed of 0.437 is named as 0.44, a fastest of 2.579 as
        // 2.57.
        if (request.speed < speeds.slowest || request.speed > speeds.fastest)
            return {error(400, "The voice \"" + request.voice + "\" speaks at speeds from "
                                   + twoDecimals(std::ceil(speeds.slowest * 100) / 100) + " to "
                                   + twoDecimals(std::floor(speeds.fastest * 100) / 100) + "."),
                    {}};
        // Naming the member inside the lambda would capture `this` and tie the job to this request
        // object; the local reference ties it to the synthesizer alone.
        Synthesizer &synthesizer = m_synthesizer;
        return {std::nullopt,
                [&synthesizer, request = std::move(request)](JobContext &) {
                    const Pcm pcm = synthesizer.speak(request.voice, request.text, request.speed);
                    return Reply{200, "audio/wav", encodeWav(pcm), {}};
                },
                Work::synthesis};
    }

private:
    Synthesizer &m_synthesizer;
    SpeechService::Limits m_limits;
    std::size_t m_maxBodyBytes;
    // Once set it stays set, so all later pieces of the body are dropped.
    bool m_tooLarge;
    std::string m_body;
};

// Room in a body for the form around the audio file: boundaries, headers, the language field.
constexpr std::uint64_t formFramingBytes = 64 * 1024;

// POST /api/transcribe: the form streams to a temporary file; decoding and recognition run on a
// worker. Past the size limit the rest of the body is read and dropped, so the client still
// gets the answer.
class TranscriptionRequest : public Request {
public:
    // The announced length covers the whole form, so it is held against the body limit, by default
    // 4,294,967,296 + 65,536 = 4,295,032,832 bytes. The file's own limit goes to m_upload, which
    // reports a breach through failure().
    TranscriptionRequest(const RequestHead &head, const SpeechService::Limits &limits)
        : m_fileLimit(limits.uploadBytes)
        , m_bodyLimit(limits.uploadBytes + formFramingBytes)
        , m_upload(head.connection, "audio", m_fileLimit)
        , m_tooLarge(head.contentLength && *head.contentLength > m_bodyLimit)
        , m_answer(head.acceptsStream ? Transcription::Answer::streamed
                                      : Transcription::Answer::plain) {}

    void receive(std::string_view bytes) override {
        // Dropped bytes count too, and the piece that crosses the limit is itself no longer fed to
        // the form parser.
        m_received += bytes.size();
        if (m_received > m_bodyLimit)
            m_tooLarge = true;
        if (!m_tooLarge)
            m_upload.feed(bytes);
    }

    Outcome finish() override {
        // Two cases share this answer: a body over its limit, and a file over its own limit inside
        // a body that still fits.
        const Reply tooLarge =
            error(413, "The upload is larger than the limit of " + mebibytes(m_fileLimit) + ".");
        if (m_tooLarge)
            return {tooLarge, {}};
        m_upload.finish();
        switch (m_upload.failure()) {
        case MultipartUpload::Failure::none:
            break;
        case MultipartUpload::Failure::malformed:
            return {error(400, "The body is not a complete multipart/form-data form."), {}};
        case MultipartUpload::Failure::fieldTooLong:
            return {error(400, "A form field is too long."), {}};
        case MultipartUpload::Failure::tooManyFields:
            return {error(400, "The form has too many fields."), {}};
        case MultipartUpload::Failure::duplicateFile:
            return {error(400, R"(The form has more than one "audio" part.)"), {}};
        case MultipartUpload::Failure::fileTooLarge:
            return {tooLarge, {}};
        case MultipartUpload::Failure::storageFull:
            return {error(507, "The service has no room left to store the upload."), {}};
        case MultipartUpload::Failure::storageFailed:
            return {error(500, "The service could not store the upload."), {}};
        }
        const std::optional<std::string> language = m_upload.field("language");
        if (!language)
            return {error(400, R"(The form has no "language" field.)"), {}};
        // std::function requires a copyable callable, so the job holds the file through a shared
        // pointer; the file stays open until the last copy of the job is gone.
        std::shared_ptr<UploadFile> audio = m_upload.takeFile();
        if (!audio)
            return {error(400, R"(The form has no "audio" file part.)"), {}};
        if (!Recognizer::supports(*language))
            return {error(422, "There is no speech model for the language \"" + *language
                                   + "\"; supported: " + supportedLanguages() + "."),
                    {}};
        // Work keeps its default, recognition, so the job does not occupy the synthesis workers.
        return {std::nullopt, [audio, answer = m_answer](JobContext &context) {
                    return Transcription::transcribe(*audio, context, answer);
                }};
    }

private:
    std::uint64_t m_fileLimit;
    std::uint64_t m_bodyLimit;
    MultipartUpload m_upload;
    bool m_tooLarge;
    Transcription::Answer m_answer;
    std::uint64_t m_received = 0;
};

} // namespace

// The voice list is rendered once, and each GET /api/voices answers with a copy of that reply.
SpeechService::SpeechService(Synthesizer &synthesizer, Limits limits)
    : m_synthesizer(synthesizer)
    , m_limits(limits)
    , m_voices(JsonMessages::voices(synthesizer.voices())) {
}

// Paths are compared whole, so "/health/" gets the 404. On a known path a wrong method gets a 405
// with its Allow header.
std::unique_ptr<Request> SpeechService::open(const RequestHead &head) {
    const bool get = head.method == "GET" || head.method == "HEAD";
    const bool post = head.method == "POST";
    if (head.path == "/health")
        return std::make_unique<FixedReply>(get ? JsonMessages::healthy()
                                                : methodNotAllowed("GET"));
    if (head.path == "/api/voices")
        return std::make_unique<FixedReply>(get ? m_voices : methodNotAllowed("GET"));
    if (head.path == "/api/synthesize") {
        if (!post)
            return std::make_unique<FixedReply>(methodNotAllowed("POST"));
        return std::make_unique<SynthesisRequest>(head, m_synthesizer, m_limits);
    }
    if (head.path == "/api/transcribe") {
        if (!post)
            return std::make_unique<FixedReply>(methodNotAllowed("POST"));
        return std::make_unique<TranscriptionRequest>(head, m_limits);
    }
    return std::make_unique<FixedReply>(
        error(404, "There is no " + head.path
                       + " here; the service answers /health, /api/voices,"
                         " /api/synthesize and /api/transcribe."));
}
