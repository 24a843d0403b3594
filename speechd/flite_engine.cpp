#include "flite_engine.h"

#include <csetjmp>
#include <flite/flite.h>
#include <stdexcept>

extern "C" {
void usenglish_init(cst_voice *voice);
cst_lexicon *cmu_lex_init(void);
cst_voice *register_cmu_us_slt(const char *voxdir);
cst_voice *register_cmu_us_rms(const char *voxdir);
cst_voice *register_cmu_us_awb(const char *voxdir);
cst_voice *register_cmu_us_kal(const char *voxdir);
void unregister_cmu_us_slt(cst_voice *voice);
void unregister_cmu_us_rms(cst_voice *voice);
void unregister_cmu_us_awb(cst_voice *voice);
void unregister_cmu_us_kal(cst_voice *voice);
}

struct FliteEngine::Voice {
    std::string name;
    cst_voice *handle;
    void (*unregister)(cst_voice *);
    float normalStretch;
    ~Voice() { unregister(handle); }
};

namespace {

struct WaveDelete {
    void operator()(cst_wave *wave) const { delete_wave(wave); }
};

struct VoiceEntry {
    const char *name;
    cst_voice *(*registerVoice)(const char *);
    void (*unregisterVoice)(cst_voice *);
};

// slt (a clear female voice) first: the best of them to most listeners.
const VoiceEntry voiceTable[] = {
    {"flite-slt", &register_cmu_us_slt, &unregister_cmu_us_slt},
    {"flite-rms", &register_cmu_us_rms, &unregister_cmu_us_rms},
    {"flite-awb", &register_cmu_us_awb, &unregister_cmu_us_awb},
    {"flite-kal", &register_cmu_us_kal, &unregister_cmu_us_kal},
};

// Flite reports an internal error by a long jump to cst_errjmp, or by exit() when none is set;
// the jump lands here, over C frames only. The utterance is made here (as flite_text_to_wave
// would), so that it is freed on that path too.
cst_wave *synthesizeOrNull(const char *text, cst_voice *voice) {
    cst_utterance *const utterance = new_utterance();
    utt_set_input_text(utterance, text);
    std::jmp_buf recover;
    std::jmp_buf *previous = cst_errjmp;
    cst_errjmp = &recover;
    cst_wave *volatile wave = nullptr;
    if (setjmp(recover) == 0 && utt_init(utterance, voice) && utt_synth(utterance))
        wave = copy_wave(utt_wave(utterance));
    cst_errjmp = previous;
    delete_utterance(utterance);
    return wave;
}

} // namespace

FliteEngine::FliteEngine() {
    flite_init();
    // The voices find their language and lexicon by these names.
    flite_add_lang("eng", &usenglish_init, &cmu_lex_init);
    flite_add_lang("usenglish", &usenglish_init, &cmu_lex_init);
    for (const VoiceEntry &entry : voiceTable) {
        cst_voice *handle = entry.registerVoice(nullptr);
        if (!handle)
            throw std::runtime_error(std::string("cannot load the Flite voice ") + entry.name);
        const float stretch = flite_get_param_float(handle->features, "duration_stretch", 1.0f);
        // Built in place: a moved-from copy would unregister the voice when it dies.
        m_voices.push_back(
            std::unique_ptr<Voice>(new Voice{entry.name, handle, entry.unregisterVoice, stretch}));
    }
}

FliteEngine::~FliteEngine() = default;

std::vector<std::string> FliteEngine::voices() const {
    std::vector<std::string> names;
    for (const auto &voice : m_voices)
        names.push_back(voice->name);
    return names;
}

bool FliteEngine::has(const std::string &voice) const {
    for (const auto &candidate : m_voices) {
        if (candidate->name == voice)
            return true;
    }
    return false;
}

Pcm FliteEngine::speak(const std::string &voice, const std::string &text, double speed) {
    for (const auto &candidate : m_voices) {
        if (candidate->name != voice)
            continue;
        std::lock_guard lock(m_mutex);
        flite_feat_set_float(candidate->handle->features, "duration_stretch",
                             float(candidate->normalStretch / speed));
        std::unique_ptr<cst_wave, WaveDelete> wave{
            synthesizeOrNull(text.c_str(), candidate->handle)};
        if (!wave)
            throw std::runtime_error("Flite produced no audio");
        const short *samples = wave->samples;
        return {{samples, samples + wave->num_samples}, wave->sample_rate};
    }
    throw std::invalid_argument("unknown Flite voice " + voice);
}
