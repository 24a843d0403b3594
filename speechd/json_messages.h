#pragma once

#include "request.h"
#include "timed_transcript.h"

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

// The JSON bodies of the service, read and written with Qt's JSON classes.
namespace JsonMessages {

inline constexpr const char *contentType = "application/json; charset=utf-8";

// {"error": message} with the given status.
Reply error(unsigned status, std::string_view message);
// {"voices": [...]}
Reply voices(const std::vector<std::string> &names);
// {"text": ..., "duration": seconds, "segments": [{"start", "end", "text", "words": [...]}]}
Reply transcript(const TimedTranscript &transcript);

// The lines of a streamed transcription (application/x-ndjson), each ending in a newline.
inline constexpr const char *streamContentType = "application/x-ndjson; charset=utf-8";
// {"progress": {"done": seconds, "total": seconds or null}}
std::string progressLine(double done, std::optional<double> total);
// {"segment": {...}}
std::string segmentLine(const TimedSegment &segment);
// The last line: {"text": ..., "duration": seconds}. The segments went out as their own lines;
// repeated here, hours of them with their word times would make one line of several MiB.
Reply streamedTranscriptEnd(const TimedTranscript &transcript);
// 503 {"error": "The service is stopping."}
Reply stopping();
// {"status": "ok"}
Reply healthy();

struct SynthesisParameters {
    std::string text;
    std::string voice;
    double speed = 1.0;
    std::size_t textLength = 0; // in Unicode code points
};
struct BadRequest {
    std::string message;
};
// The body of POST /api/synthesize: "text" (required string), "voice" (string, "default" when
// absent), "speed" (number, 1.0 when absent).
std::variant<SynthesisParameters, BadRequest> parseSynthesisRequest(std::string_view body);

} // namespace JsonMessages
