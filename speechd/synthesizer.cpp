/*
 * Puts two engines behind one voice list: a name is resolved first, then goes to Flite if Flite
 * has it and to espeak-ng otherwise, so Flite wins a name that both offer.
 */
#include "synthesizer.h"

namespace {
// What a client sends before it knows the voice list.
constexpr const char *defaultVoice = "default";
} // namespace

std::vector<std::string> Synthesizer::voices() const {
    std::vector<std::string> names = m_flite.voices();
    const std::vector<std::string> others = m_espeak.voices();
    names.insert(names.end(), others.begin(), others.end());
    return names;
}

bool Synthesizer::has(const std::string &voice) const {
    const std::string name = resolve(voice);
    return m_flite.has(name) || m_espeak.has(name);
}

Synthesizer::SpeedRange Synthesizer::speeds(const std::string &voice) const {
    if (m_flite.has(resolve(voice)))
        return {0.25, 4.0};
    // Names that neither engine knows end up here too, so callers ask has() first.
    return {EspeakEngine::slowestSpeed, EspeakEngine::fastestSpeed};
}

Pcm Synthesizer::speak(const std::string &voice, const std::string &text, double speed) {
    const std::string name = resolve(voice);
    if (m_flite.has(name))
        return m_flite.speak(name, text, speed);
    return m_espeak.speak(name, text, speed);
}

// front() relies on Flite offering at least one voice.
std::string Synthesizer::resolve(const std::string &voice) const {
    return voice == defaultVoice ? m_flite.voices().front() : voice;
}
