#include "transcription.h"

#include "audio_decoder.h"
#include "json_messages.h"
#include "recognizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace Transcription {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressInterval = std::chrono::milliseconds(500);
constexpr std::size_t cancelCheckSamples = AudioDecoder::speechSampleRate / 4;

// Sends the progress lines of a streamed answer: `done` only grows and never passes `total`.
class ProgressLines {
public:
    explicit ProgressLines(JobContext &context)
        : m_context(context) {}

    void setTotal(double seconds) { m_total = seconds; }

    void report(double done, bool now) {
        if (m_total)
            done = std::min(done, *m_total);
        if (m_sent && (done <= m_done || (!now && Clock::now() - m_sentAt < progressInterval)))
            return;
        m_context.sendLine(JsonMessages::progressLine(done, m_total));
        m_sent = true;
        m_done = done;
        m_sentAt = Clock::now();
    }

    bool sent() const { return m_sent; }

private:
    JobContext &m_context;
    std::optional<double> m_total;
    bool m_sent = false;
    double m_done = 0;
    Clock::time_point m_sentAt;
};

double toMilliseconds(double seconds) {
    return std::round(seconds * 1000) / 1000;
}

} // namespace

Reply transcribe(const UploadFile &audio, JobContext &context, Answer answer) {
    const bool streamed = answer == Answer::streamed;
    ProgressLines progress(context);
    Recognizer &recognizer = Recognizer::forThisThread();
    recognizer.start([&](const TimedSegment &segment) {
        if (streamed)
            context.sendLine(JsonMessages::segmentLine(segment));
    });
    const auto result = AudioDecoder::decodeForSpeech(
        audio.path(),
        [&](std::span<const std::int16_t> samples) {
            // In pieces of a quarter second, so that a cancel is seen within one.
            while (!samples.empty()) {
                if (context.cancelled())
                    return false;
                // The first line goes out once the audio has proved decodable.
                if (streamed)
                    progress.report(toMilliseconds(recognizer.heardSeconds()), false);
                const std::size_t piece = std::min(samples.size(), cancelCheckSamples);
                recognizer.feed(samples.first(piece));
                samples = samples.subspan(piece);
            }
            return true;
        },
        [&](double seconds) { progress.setTotal(toMilliseconds(seconds)); });
    if (result == AudioDecoder::Result::stopped) {
        recognizer.abandon();
        return context.stopping() ? JsonMessages::stopping()
                                  : JsonMessages::error(503, "The transcription was cancelled.");
    }
    const TimedTranscript transcript = recognizer.finish();
    if (result == AudioDecoder::Result::undecodable) {
        if (progress.sent())
            return JsonMessages::error(500, "The audio could not be decoded to its end.");
        return JsonMessages::error(415, "The upload is not audio the service can decode (WAV,"
                                        " MP3, Ogg Vorbis, FLAC or AAC, sampled at 8 kHz or"
                                        " more).");
    }
    if (!streamed)
        return JsonMessages::transcript(transcript);
    progress.report(transcript.duration, true);
    return JsonMessages::streamedTranscriptEnd(transcript);
}

} // namespace Transcription
