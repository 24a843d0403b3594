#include "recognizer.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <malloc.h>
#include <pocketsphinx.h>
#include <sphinxbase/cmn.h>
#include <stdexcept>
#include <string_view>
#include <type_traits>

namespace {

#define MODEL_DIR ORVALIN_SPEECHD_MODEL_DIR "/en-us"

// Speech without a pause is cut into utterances this long: the engine's memory grows with the
// length of an utterance.
constexpr std::uint64_t longestUtteranceSamples = 30 * 16000;

std::string lowercase(std::string text) {
    std::ranges::transform(text, text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

ps_decoder_t *loadDecoder() {
    cmd_ln_t *config =
        cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", MODEL_DIR "/en-us", "-lm",
                    MODEL_DIR "/en-us.lm.bin", "-dict", MODEL_DIR "/cmudict-en-us.dict", nullptr);
    if (!config)
        throw std::runtime_error("cannot configure PocketSphinx");
    ps_decoder_t *decoder = ps_init(config);
    cmd_ln_free_r(config); // the decoder keeps its own reference
    if (!decoder)
        throw std::runtime_error("cannot load the PocketSphinx model from " MODEL_DIR);
    return decoder;
}

static_assert(std::is_same_v<mfcc_t, float>, "the cepstral mean is kept as floats");

bool isFiller(std::string_view word) {
    // <s>, </s>, <sil>, [NOISE], [SPEECH], ++GARBAGE++ and the like.
    return word.empty() || word.front() == '<' || word.front() == '[' || word.front() == '+';
}

// "word(2)", an alternate pronunciation, is "word".
std::string withoutPronunciationMark(std::string_view word) {
    if (word.ends_with(')')) {
        if (const auto open = word.rfind('('); open != std::string_view::npos && open > 0)
            word = word.substr(0, open);
    }
    return std::string(word);
}

double roundedToMilliseconds(double seconds) {
    return std::round(seconds * 1000) / 1000;
}

} // namespace

void Recognizer::DecoderFree::operator()(ps_decoder_s *decoder) const {
    ps_free(decoder);
}

Recognizer::Recognizer()
    : m_decoder(loadDecoder())
    , m_framesPerSecond(cmd_ln_int32_r(ps_get_config(m_decoder.get()), "-frate")) {
    m_pending.reserve(blockSamples);
    cmn_t *normalization = ps_get_feat(m_decoder.get())->cmn_struct;
    m_initialMean.resize(std::size_t(normalization->veclen));
    cmn_live_get(normalization, m_initialMean.data());
}

void Recognizer::refresh() {
    if (!m_used && m_decoder)
        return;
    // The old decoder goes first, so that two never share memory at once.
    m_decoder.reset();
    malloc_trim(0); // hand the old model's memory back before the new one is read
    m_decoder.reset(loadDecoder());
    m_used = false;
}

void Recognizer::resetMean() {
    cmn_live_set(ps_get_feat(m_decoder.get())->cmn_struct, m_initialMean.data());
}

Recognizer::~Recognizer() = default;

namespace {
thread_local std::unique_ptr<Recognizer> threadRecognizer;
}

Recognizer &Recognizer::forThisThread() {
    if (!threadRecognizer)
        threadRecognizer = std::make_unique<Recognizer>();
    return *threadRecognizer;
}

void Recognizer::releaseForThisThread() {
    if (!threadRecognizer)
        return;
    threadRecognizer.reset();
    malloc_trim(0); // the model's memory goes back to the system at once
}

const std::vector<std::string> &Recognizer::languages() {
    static const std::vector<std::string> codes{"en"};
    return codes;
}

bool Recognizer::supports(const std::string &language) {
    // "en", and regional forms such as "en-US" or "en_GB": the one model serves all of them.
    const std::string code = lowercase(language);
    return code == "en" || code.starts_with("en-") || code.starts_with("en_");
}

void Recognizer::start(SegmentSink onSegment) {
    if (!m_decoder)
        m_decoder.reset(loadDecoder());
    // No fresh decoder was loaded after the last recording (jobs were waiting).
    else if (m_used)
        resetMean();
    m_used = true;
    m_pending.clear();
    m_inSpeech = false;
    m_speechSamples = 0;
    m_onSegment = std::move(onSegment);
    // Frame numbers then count from the start of the audio, not of each utterance.
    ps_start_stream(m_decoder.get());
    ps_start_utt(m_decoder.get());
}

void Recognizer::feed(std::span<const std::int16_t> samples) {
    while (!samples.empty()) {
        const std::size_t take = std::min(blockSamples - m_pending.size(), samples.size());
        m_pending.insert(m_pending.end(), samples.begin(), samples.begin() + take);
        samples = samples.subspan(take);
        if (m_pending.size() == blockSamples) {
            process(m_pending);
            m_pending.clear();
        }
    }
}

void Recognizer::finish() {
    if (!m_pending.empty())
        process(m_pending);
    m_pending.clear();
    const bool heardSpeech = m_inSpeech;
    ps_end_utt(m_decoder.get());
    if (heardSpeech)
        endUtterance();
    m_onSegment = nullptr;
}

void Recognizer::abandon() {
    // Ending the utterance would run the engine's final search over up to 30 s of speech
    // nobody waits for; loading a fresh model takes a fraction of that.
    m_decoder.reset();
    malloc_trim(0);
    m_pending.clear();
    m_onSegment = nullptr;
}

void Recognizer::process(std::span<const std::int16_t> block) {
    ps_process_raw(m_decoder.get(), block.data(), block.size(), FALSE, FALSE);
    const bool inSpeech = ps_get_in_speech(m_decoder.get());
    if (inSpeech) {
        m_inSpeech = true;
        m_speechSamples += block.size();
    }
    if ((!inSpeech && m_inSpeech) || m_speechSamples >= longestUtteranceSamples) {
        ps_end_utt(m_decoder.get());
        endUtterance();
        ps_start_utt(m_decoder.get());
        m_inSpeech = false;
        m_speechSamples = 0;
    }
}

void Recognizer::endUtterance() {
    const char *hypothesis = ps_get_hyp(m_decoder.get(), nullptr);
    if (!hypothesis || !*hypothesis)
        return;
    TimedSegment segment;
    segment.text = hypothesis;
    segment.words = utteranceWords();
    if (!segment.words.empty()) {
        segment.start = segment.words.front().start;
        segment.end = segment.words.back().end;
    }
    if (m_onSegment)
        m_onSegment(segment);
}

std::vector<TimedWord> Recognizer::utteranceWords() const {
    std::vector<TimedWord> words;
    for (ps_seg_t *item = ps_seg_iter(m_decoder.get()); item; item = ps_seg_next(item)) {
        const std::string_view word = ps_seg_word(item);
        if (isFiller(word))
            continue;
        int firstFrame = 0;
        int lastFrame = 0;
        ps_seg_frames(item, &firstFrame, &lastFrame);
        // Times as the engine's own tool prints them: the first and the last frame's start.
        words.push_back({roundedToMilliseconds(firstFrame / m_framesPerSecond),
                         roundedToMilliseconds(lastFrame / m_framesPerSecond),
                         withoutPronunciationMark(word)});
    }
    return words;
}
