/*
 * Keeps one effect running over live blocks and gives back as many samples as each block brought.
 * Selecting an effect only records its id under the mutex; the next processed block copies it and,
 * when it differs from the running one, builds a new engine on the processing thread. Engines put
 * the spectral, pitch and sox streams behind one interface, and their uneven output queues in
 * m_pending until it can go out.
 */
#include "effects/live_effect.h"

#include "effects/effect_recipes.h"
#include "effects/phase_vocoder.h"
#include "effects/pitch_stream.h"
#include "effects/sox_stream.h"
#include "effects/voice_effects.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

class LiveEffect::Engine {
public:
    virtual ~Engine() = default;
    // Takes `input` and appends whatever output is ready.
    virtual void process(std::span<const float> input, std::vector<float> &output) = 0;
};

namespace {

// Any of the streams, each taking a block and appending what it has ready.
template<class Stream> class StreamEngine : public LiveEffect::Engine {
public:
    template<class... Arguments>
    explicit StreamEngine(Arguments &&...arguments)
        : m_stream(std::forward<Arguments>(arguments)...) {}
    void process(std::span<const float> input, std::vector<float> &output) override {
        m_stream.process(input, output);
    }

private:
    Stream m_stream;
};

std::unique_ptr<LiveEffect::Engine> spectral(const EffectRecipes::SpectralVoice &voice) {
    return std::make_unique<StreamEngine<SpectralStream>>(voice.frameLength, voice.hop,
                                                          voice.rewrite);
}

std::unique_ptr<LiveEffect::Engine> engineFor(const std::string &id, int sampleRate) {
    using namespace EffectRecipes;
    if (id == "robot")
        return spectral(robot(sampleRate));
    if (id == "whisper")
        return spectral(whisper(sampleRate));
    if (id == "deep")
        return std::make_unique<StreamEngine<PitchStream>>(sampleRate, deepSemitones);
    if (id == "chipmunk")
        return std::make_unique<StreamEngine<PitchStream>>(sampleRate, chipmunkSemitones);
    if (id == "echo")
        return std::make_unique<StreamEngine<SoxStream>>(sampleRate, echo());
    // Every other id that select() let through ends here as the reverb, so a new effect needs its
    // own test above.
    return std::make_unique<StreamEngine<SoxStream>>(sampleRate, reverb());
}

} // namespace

LiveEffect::LiveEffect(int sampleRate)
    : m_sampleRate(sampleRate) {
}

LiveEffect::~LiveEffect() = default;

void LiveEffect::select(std::string_view id) {
    if (!VoiceEffects::isKnown(id))
        throw std::invalid_argument("No voice effect is called " + std::string(id));
    const std::lock_guard lock(m_selectionMutex);
    m_selected = id;
}

// m_selected is left alone: the next block finds no engine and builds the same effect afresh.
void LiveEffect::clear() {
    m_engine.reset();
    m_running.clear();
    m_pending.clear();
    m_flowing = false;
}

void LiveEffect::process(std::span<const float> input, std::vector<float> &output) {
    std::string selected;
    {
        const std::lock_guard lock(m_selectionMutex);
        selected = m_selected;
    }
    if (selected != m_running || !m_engine) {
        // A new effect starts from silence rather than from the last one's half-done frames.
        clear();
        m_engine = selected.empty() ? nullptr : engineFor(selected, m_sampleRate);
        m_running = selected;
    }
    const std::size_t wanted = input.size();
    if (!m_engine) {
        output.insert(output.end(), wanted, 0.0f);
        return;
    }
    m_engine->process(input, m_pending);
    // Once a whole block has gathered, the flow stays on until clear(). With blocks of 480 and an
    // engine giving 0, 300 and 300 samples, two silent blocks go out, then the third finds 600
    // pending, sends 480 and keeps 120.
    m_flowing = m_flowing || m_pending.size() >= wanted;
    const std::size_t ready = m_flowing ? std::min(wanted, m_pending.size()) : 0;
    // Silence for a shortfall goes in front, so that the samples sent now join up with those of
    // the next block.
    output.insert(output.end(), wanted - ready, 0.0f);
    for (std::size_t i = 0; i < ready; ++i)
        output.push_back(std::clamp(m_pending[i], -1.0f, 1.0f));
    m_pending.erase(m_pending.begin(), m_pending.begin() + std::ptrdiff_t(ready));
}
