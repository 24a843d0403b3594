/*
 * Transcribes a recording while it is still being decoded. Decoded samples go in slices to a
 * cutter, and its pieces are recognized on idle workers or on the job's own thread. All of them
 * report to one shared RecognizedPieces, from which the job's thread takes the ready segments
 * between slices, looking for a cancel or failure as it does. Only that thread uses the context
 * and the transcript. After decoding it waits for the helpers and then chooses the answer.
 */
#include "transcription.h"

#include "audio_decoder.h"
#include "json_messages.h"
#include "piece_cutter.h"
#include "recognized_pieces.h"
#include "recognizer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>

namespace Transcription {
namespace {

using Clock = std::chrono::steady_clock;
constexpr auto progressInterval = std::chrono::milliseconds(500);
// The longest single wait for helpers before the job looks again for a cancel and for new
// segments.
constexpr auto helperPatience = std::chrono::milliseconds(250);
// Samples are heard in slices of a quarter second, so that a cancel is seen within one.
constexpr std::size_t sliceSamples = AudioDecoder::speechSampleRate / 4;

// Sends the progress lines of a streamed answer: `done` only grows and never passes `total`.
class ProgressLines {
public:
    explicit ProgressLines(JobContext &context)
        : m_context(context) {}

    void setTotal(double seconds) { m_total = seconds; }

    // The first line always goes out; later ones need growth, and also half a second's distance
    // unless `now` is set. After a line at 12.0 s, another 12.0 is dropped even with `now`, while
    // 12.5 waits if only 200 ms have passed.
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

// The result is still in seconds, rounded to three decimals: 1.23456 becomes 1.235.
double toMilliseconds(double seconds) {
    return std::round(seconds * 1000) / 1000;
}

TimedSegment shifted(TimedSegment segment, double seconds) {
    segment.start = toMilliseconds(segment.start + seconds);
    segment.end = toMilliseconds(segment.end + seconds);
    for (TimedWord &word : segment.words) {
        word.start = toMilliseconds(word.start + seconds);
        word.end = toMilliseconds(word.end + seconds);
    }
    return segment;
}

// Hears one piece with this thread's recognizer. False when `goOn` stopped it.
template<typename GoOn>
bool recognizePiece(const PieceCutter::Piece &piece, RecognizedPieces &pieces, std::size_t index,
                    const GoOn &goOn) {
    Recognizer &recognizer = Recognizer::forThisThread();
    // The recognizer counts time from the start of the piece. At 16 kHz a piece whose first sample
    // is 480,000 begins at 30 s, so a word heard at 1.2 s is stored as 31.2 s.
    const double offset = double(piece.firstSample) / AudioDecoder::speechSampleRate;
    recognizer.start(
        [&](const TimedSegment &segment) { pieces.addSegment(index, shifted(segment, offset)); });
    std::span<const std::int16_t> samples = piece.samples;
    while (!samples.empty()) {
        if (!goOn()) {
            recognizer.abandon();
            return false;
        }
        const std::size_t slice = std::min(samples.size(), sliceSamples);
        recognizer.feed(samples.first(slice));
        pieces.addHeard(slice);
        samples = samples.subspan(slice);
    }
    // Finishing the recognizer can still deliver a last segment to the sink, so the piece is
    // marked finished only afterwards.
    recognizer.finish();
    pieces.finish(index);
    return true;
}

// A piece heard by another worker while the job goes on decoding.
void recognizeShare(const PieceCutter::Piece &piece, RecognizedPieces &pieces,
                    std::size_t index) noexcept {
    // A share must not throw into the worker that runs it. The message is kept in `pieces`, where
    // handOn() finds the failure and stops the job.
    try {
        recognizePiece(piece, pieces, index, [&] { return !pieces.cancelled(); });
    } catch (const std::exception &error) {
        pieces.fail(error.what());
    } catch (...) {
        pieces.fail("the recognizer failed");
    }
}

// Helpers stop when the job ends, however it ends.
struct CancelOnExit {
    RecognizedPieces &pieces;
    ~CancelOnExit() { pieces.cancel(); }
};

void append(TimedTranscript &transcript, TimedSegment segment) {
    if (!transcript.text.empty())
        transcript.text += ' ';
    transcript.text += segment.text;
    transcript.segments.push_back(std::move(segment));
}

} // namespace

Reply transcribe(const UploadFile &audio, JobContext &context, Answer answer) {
    const bool streamed = answer == Answer::streamed;
    ProgressLines progress(context);
    TimedTranscript transcript;
    const auto pieces = std::make_shared<RecognizedPieces>();
    // Declared after `pieces`, so it cancels before this function's pointer is released. Helpers
    // have their own pointers and may run on briefly after the return.
    const CancelOnExit stopHelpers{*pieces};

    // Hands on what is final, in order. False when the work is to stop.
    const auto handOn = [&] {
        if (context.cancelled() || pieces->failure())
            return false;
        for (TimedSegment &segment : pieces->takeReady()) {
            if (streamed)
                context.sendLine(JsonMessages::segmentLine(segment));
            append(transcript, std::move(segment));
        }
        if (streamed)
            progress.report(toMilliseconds(pieces->heardSeconds()), false);
        return true;
    };

    // Pieces go to idle workers while this one decodes on; the last piece, and any no idle
    // worker takes, this one hears itself.
    PieceCutter cutter([&](PieceCutter::Piece piece, bool last) {
        // Numbered on this thread in cutting order, before anyone hears the piece, so that
        // segments can be put in order whichever worker is done first.
        const std::size_t index = pieces->add();
        auto shared = std::make_shared<const PieceCutter::Piece>(std::move(piece));
        // Both lambdas hold shared pointers by value, because the share can outlive this callback
        // and even the job.
        if (!last
            && context.shareWithIdleWorker(
                [pieces, shared, index] { recognizeShare(*shared, *pieces, index); },
                [pieces] { return pieces->cancelled(); }))
            return true;
        // With handOn as the stop test, segments and progress from helpers keep flowing while this
        // thread is busy with its own piece.
        return recognizePiece(*shared, *pieces, index, handOn);
    });
    auto result = AudioDecoder::decodeForSpeech(
        audio.path(),
        [&](std::span<const std::int16_t> samples) {
            while (!samples.empty()) {
                // The first line goes out once the audio has proved decodable.
                if (!handOn())
                    return false;
                const std::size_t slice = std::min(samples.size(), sliceSamples);
                if (!cutter.feed(samples.first(slice)))
                    return false;
                samples = samples.subspan(slice);
            }
            return true;
        },
        [&](double seconds) { progress.setTotal(toMilliseconds(seconds)); });
    if (result == AudioDecoder::Result::decoded && !cutter.finish())
        result = AudioDecoder::Result::stopped;
    while (result == AudioDecoder::Result::decoded && !pieces->allFinished()) {
        if (!handOn())
            result = AudioDecoder::Result::stopped;
        else
            pieces->waitUntilAllFinished(helperPatience);
    }
    // Helpers may have finished after the previous handOn(), so one more pass collects their last
    // segments.
    if (result == AudioDecoder::Result::decoded && !handOn())
        result = AudioDecoder::Result::stopped;

    // Tested before `stopped`: a helper's failure also makes handOn() return false and would
    // otherwise be reported as a cancelled transcription.
    if (const std::optional<std::string> failure = pieces->failure())
        return JsonMessages::error(500, "The service failed: " + *failure + ".");
    if (result == AudioDecoder::Result::stopped) {
        return context.stopping() ? JsonMessages::stopping()
                                  : JsonMessages::error(503, "The transcription was cancelled.");
    }
    if (result == AudioDecoder::Result::undecodable) {
        // A progress line shows that samples had already been decoded, so the format is not what
        // is refused here.
        if (progress.sent())
            return JsonMessages::error(500, "The audio could not be decoded to its end.");
        return JsonMessages::error(415, "The upload is not audio the service can decode (WAV,"
                                        " MP3, Ogg Vorbis, FLAC or AAC, sampled at 8 kHz or"
                                        " more).");
    }
    // Counted from the samples really fed, not from the announced total: 1,000,000 samples at 16
    // kHz are 62.5 s.
    transcript.duration =
        toMilliseconds(double(cutter.samplesFed()) / AudioDecoder::speechSampleRate);
    if (!streamed)
        return JsonMessages::transcript(transcript);
    // `now` skips the half-second wait, which could otherwise swallow the last step.
    progress.report(transcript.duration, true);
    return JsonMessages::streamedTranscriptEnd(transcript);
}

} // namespace Transcription
