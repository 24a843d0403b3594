/*
 * Speaks text through espeak-ng's single global synthesizer. The constructor starts the library
 * and builds the voice table, which later calls only read, so lookups take no lock. speak() finds
 * its voice there, then under the mutex loads it if needed, sets the rate and synthesizes, while
 * collectSamples() appends each block to that call's Pcm.
 */
#include "espeak_engine.h"

#include <algorithm>
#include <cmath>
#include <espeak-ng/speak_lib.h>
#include <stdexcept>

namespace {

// Receives the synthesized samples; the call's user data is the Pcm being filled.
int collectSamples(short *samples, int count, espeak_EVENT *events) noexcept {
    // The end of synthesis arrives as null samples, which add nothing.
    if (samples && count > 0 && events && events->user_data) {
        auto *pcm = static_cast<Pcm *>(events->user_data);
        try {
            pcm->samples.insert(pcm->samples.end(), samples, samples + count);
        } catch (...) {
            return 1; // stops the synthesis; no exception may cross espeak-ng's C frames
        }
    }
    return 0;
}

} // namespace

EspeakEngine::EspeakEngine() {
    m_sampleRate =
        espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (m_sampleRate <= 0)
        throw std::runtime_error("cannot start espeak-ng (is espeak-ng-data installed?)");
    espeak_SetSynthCallback(&collectSamples);

    for (const espeak_VOICE **voice = espeak_ListVoices(nullptr); voice && *voice; ++voice) {
        const std::string identifier = (*voice)->identifier ? (*voice)->identifier : "";
        // MBROLA voices need databases that are not installed with espeak-ng.
        if (identifier.empty() || identifier.starts_with("mb/"))
            continue;
        // `languages` is a priority byte, then the language code, repeated; the first is its own.
        const char *languages = (*voice)->languages;
        if (!languages || !languages[0] || !languages[1])
            continue;
        // Skips the priority byte: byte 5 followed by "pt-br" gives "espeak-pt-br".
        const std::string name = std::string("espeak-") + (languages + 1);
        // When voices share a language code, the first one listed keeps the name.
        if (!fileOf(name))
            m_voices.emplace_back(name, identifier);
    }
    std::ranges::sort(m_voices);
}

EspeakEngine::~EspeakEngine() {
    espeak_Terminate();
}

std::vector<std::string> EspeakEngine::voices() const {
    std::vector<std::string> names;
    for (const auto &voice : m_voices)
        names.push_back(voice.first);
    return names;
}

bool EspeakEngine::has(const std::string &voice) const {
    return fileOf(voice) != nullptr;
}

// Null for an unknown voice; otherwise the pointer stays valid, as m_voices is filled only in the
// constructor.
const std::string *EspeakEngine::fileOf(const std::string &voice) const {
    for (const auto &[name, identifier] : m_voices) {
        if (name == voice)
            return &identifier;
    }
    return nullptr;
}

Pcm EspeakEngine::speak(const std::string &voice, const std::string &text, double speed) {
    const std::string *identifier = fileOf(voice);
    if (!identifier)
        throw std::invalid_argument("unknown espeak-ng voice " + voice);
    // Speed 1.5 gives 262.5, rounded to 263; 3.0 gives 525, cut to 450.
    const int rate = std::clamp(int(std::lround(espeakRATE_NORMAL * speed)), espeakRATE_MINIMUM,
                                espeakRATE_MAXIMUM);
    Pcm pcm;
    pcm.sampleRate = m_sampleRate;
    std::lock_guard lock(m_mutex);
    if (m_loadedVoice != *identifier) {
        // Cleared first, so that after a failed load the next call loads again instead of trusting
        // a stale name.
        m_loadedVoice.clear();
        if (espeak_SetVoiceByName(identifier->c_str()) != EE_OK)
            throw std::runtime_error("espeak-ng cannot load the voice " + *identifier);
        m_loadedVoice = *identifier;
    }
    espeak_SetParameter(espeakRATE, rate, 0);
    // The size counts the terminating zero. Synchronous mode fills pcm before this returns, so a
    // local can receive the samples.
    if (espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                     &pcm)
        != EE_OK)
        throw std::runtime_error("espeak-ng could not synthesize the text");
    return pcm;
}
