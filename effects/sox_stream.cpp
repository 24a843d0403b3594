#include "effects/sox_stream.h"

#include <algorithm>
#include <stdexcept>

SoxStream::SoxStream(int sampleRate, const std::vector<SoxEffect> &effects) {
    const std::lock_guard lock(SoxLibrary::settingsMutex());
    SoxLibrary::start();
    sox_signalinfo_t signal{};
    signal.rate = sampleRate;
    signal.channels = 1;
    signal.precision = 32;
    try {
        for (const SoxEffect &effect : effects) {
            sox_effect_t *created = SoxLibrary::create(effect);
            created->in_signal = signal;
            created->out_signal = signal;
            created->flows = 1;
            const int started = created->handler.start(created);
            m_effects.push_back(created);
            if (started != SOX_SUCCESS || created->out_signal.channels != 1)
                throw std::runtime_error("The sound effect " + effect.name + " cannot run live");
        }
    } catch (...) {
        for (sox_effect_t *effect : m_effects)
            sox_delete_effect(effect);
        throw;
    }
}

SoxStream::~SoxStream() {
    for (sox_effect_t *effect : m_effects)
        sox_delete_effect(effect);
}

void SoxStream::process(std::span<const float> input, std::vector<float> &output) {
    // sox's effects take at most its buffer size at a time: reverb's work buffers have that
    // size, and a longer block read past them. A block that came late and long goes in parts.
    const std::size_t most = sox_get_globals()->bufsiz;
    if (input.size() > most) {
        for (std::size_t start = 0; start < input.size(); start += most)
            process(input.subspan(start, std::min(most, input.size() - start)), output);
        return;
    }
    m_in.resize(input.size());
    for (std::size_t i = 0; i < input.size(); ++i)
        m_in[i] = SoxLibrary::toSox(input[i]);
    for (sox_effect_t *effect : m_effects) {
        m_out.assign(m_in.size(), 0);
        std::size_t consumed = 0;
        std::size_t produced = 0;
        // An effect may take or give fewer samples than offered in one call; a live stream
        // keeps its length, so what one does not give stays silent.
        while (consumed < m_in.size() && produced < m_out.size()) {
            std::size_t taken = m_in.size() - consumed;
            std::size_t given = m_out.size() - produced;
            effect->handler.flow(effect, m_in.data() + consumed, m_out.data() + produced, &taken,
                                 &given);
            if (taken == 0 && given == 0)
                break;
            consumed += taken;
            produced += given;
        }
        m_in.swap(m_out);
    }
    for (const sox_sample_t sample : m_in)
        output.push_back(SoxLibrary::fromSox(sample));
}
