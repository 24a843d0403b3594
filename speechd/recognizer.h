#pragma once

#include "timed_transcript.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

struct ps_decoder_s;

// PocketSphinx with its US English model, fed 16 kHz mono samples. It splits the audio at
// pauses the way the engine's own command-line tool does, so long recordings decode as well,
// and also after 30 s of speech without a pause, so that its memory stays bounded.
// Each recording gets a freshly loaded decoder when there was time to load one: the engine
// adapts its noise and level estimates as it listens, and one speaker's recording must not
// change how the next one is heard. When jobs are waiting, the decoder's cepstral mean is put
// back as loaded instead, which takes no time.
// Not thread-safe: each worker thread has its own.
class Recognizer {
public:
    // Throws std::runtime_error when the model cannot be loaded.
    Recognizer();
    ~Recognizer();
    Recognizer(const Recognizer &) = delete;
    Recognizer &operator=(const Recognizer &) = delete;

    // The calling thread's recognizer, loaded on first use.
    static Recognizer &forThisThread();
    // Frees the calling thread's recognizer and its model until the next use.
    static void releaseForThisThread();
    // The languages that have a model, as clients name them.
    static const std::vector<std::string> &languages();
    static bool supports(const std::string &language);

    // Loads a fresh decoder if the current one has heard a recording (done between requests,
    // so that the next one does not wait for it).
    void refresh();

    using SegmentSink = std::function<void(const TimedSegment &)>;

    // Samples heard at once. The block size of the engine's own tool; pauses are looked for
    // between blocks, so the same size gives the same segmentation.
    static constexpr std::size_t blockSamples = 2048;

    // `onSegment` hears each segment as soon as it is final.
    void start(SegmentSink onSegment = {});
    void feed(std::span<const std::int16_t> samples);
    // Ends the recording: its last segment goes to the sink.
    void finish();
    // Drops the recording without its final search (the next start() loads a fresh decoder).
    void abandon();

private:
    struct DecoderFree {
        void operator()(ps_decoder_s *decoder) const;
    };

    void resetMean();
    void process(std::span<const std::int16_t> block);
    void endUtterance();
    std::vector<TimedWord> utteranceWords() const;

    std::unique_ptr<ps_decoder_s, DecoderFree> m_decoder;
    double m_framesPerSecond = 100;
    // The cepstral mean the model starts from.
    std::vector<float> m_initialMean;
    bool m_used = false;
    std::vector<std::int16_t> m_pending;
    bool m_inSpeech = false;
    std::uint64_t m_speechSamples = 0;
    SegmentSink m_onSegment;
};
