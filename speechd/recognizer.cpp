#include "recognizer.h"

#include <algorithm>
#include <cctype>
#include <malloc.h>
#include <pocketsphinx.h>
#include <stdexcept>

namespace {

#define MODEL_DIR ORVALIN_SPEECHD_MODEL_DIR "/en-us"

// The block size of the engine's own tool; pause detection is checked between blocks, so the
// same size gives the same segmentation.
constexpr std::size_t blockSamples = 2048;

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

} // namespace

void Recognizer::DecoderFree::operator()(ps_decoder_s *decoder) const {
    ps_free(decoder);
}

Recognizer::Recognizer()
    : m_decoder(loadDecoder()) {
    m_pending.reserve(blockSamples);
}

void Recognizer::refresh() {
    if (!m_used)
        return;
    // The old decoder goes first, so that two never share memory at once.
    m_decoder.reset();
    malloc_trim(0); // hand the old model's memory back before the new one is read
    m_decoder.reset(loadDecoder());
    m_used = false;
}

Recognizer::~Recognizer() = default;

Recognizer &Recognizer::forThisThread() {
    thread_local Recognizer recognizer;
    return recognizer;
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

void Recognizer::start() {
    refresh();
    m_used = true;
    m_pending.clear();
    m_text.clear();
    m_inSpeech = false;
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

std::string Recognizer::finish() {
    if (!m_pending.empty())
        process(m_pending);
    m_pending.clear();
    const bool heardSpeech = m_inSpeech;
    ps_end_utt(m_decoder.get());
    if (heardSpeech)
        endUtterance();
    return std::move(m_text);
}

void Recognizer::process(std::span<const std::int16_t> block) {
    ps_process_raw(m_decoder.get(), block.data(), block.size(), FALSE, FALSE);
    const bool inSpeech = ps_get_in_speech(m_decoder.get());
    if (inSpeech) {
        m_inSpeech = true;
    } else if (m_inSpeech) {
        ps_end_utt(m_decoder.get());
        endUtterance();
        ps_start_utt(m_decoder.get());
        m_inSpeech = false;
    }
}

void Recognizer::endUtterance() {
    const char *hypothesis = ps_get_hyp(m_decoder.get(), nullptr);
    if (!hypothesis || !*hypothesis)
        return;
    if (!m_text.empty())
        m_text += ' ';
    m_text += hypothesis;
}
