#include "effects/sox_chain.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace {

// What the chain's first and last effects share with the caller.
struct Flow {
    const PcmAudio *input = nullptr;
    // Counts single samples across the channels, not frames.
    std::size_t delivered = 0;
    std::vector<float> output;
    const EffectProgress *progress = nullptr;
    bool cancelled = false;
};

Flow *flowOf(sox_effect_t *effect) {
    // sox allocates `priv` at the size the handler states, here one pointer, which addOwnEffect
    // fills in.
    return *static_cast<Flow **>(effect->priv);
}

int drainInput(sox_effect_t *effect, sox_sample_t *buffer, std::size_t *count) {
    Flow *flow = flowOf(effect);
    const std::vector<float> &samples = flow->input->samples;
    const std::size_t channels = std::size_t(flow->input->channels);
    // Rounded down to whole frames, so that no frame is split between two calls: room for 8191
    // samples in stereo becomes 8190.
    const std::size_t room = *count / channels * channels;
    const std::size_t n = std::min(room, samples.size() - flow->delivered);
    for (std::size_t i = 0; i < n; ++i)
        buffer[i] = SoxLibrary::toSox(samples[flow->delivered + i]);
    flow->delivered += n;
    *count = n;
    // Giving nothing marks the end of the input; sox then drains the later effects, which is how
    // the tails come out.
    return n > 0 ? SOX_SUCCESS : SOX_EOF;
}

int collectOutput(sox_effect_t *effect, const sox_sample_t *input, sox_sample_t *,
                  std::size_t *inputCount, std::size_t *outputCount) {
    Flow *flow = flowOf(effect);
    std::transform(input, input + *inputCount, std::back_inserter(flow->output),
                   SoxLibrary::fromSox);
    *outputCount = 0;
    return SOX_SUCCESS;
}

// SOX_EFF_MCHAN makes sox run one instance on the interleaved samples rather than one per channel,
// so the single Flow sees them in order.
const sox_effect_handler_t inputHandler = {"orvalin_input", nullptr,       SOX_EFF_MCHAN, nullptr,
                                           nullptr,         nullptr,       drainInput,    nullptr,
                                           nullptr,         sizeof(Flow *)};
const sox_effect_handler_t outputHandler = {"orvalin_output", nullptr,       SOX_EFF_MCHAN, nullptr,
                                            nullptr,          collectOutput, nullptr,       nullptr,
                                            nullptr,          sizeof(Flow *)};

int reportProgress(sox_bool, void *data) {
    Flow *flow = static_cast<Flow *>(data);
    // An exception must not unwind through sox's C code, so a cancel becomes a flag and a return
    // value that stops the run.
    try {
        const std::size_t total = std::max<std::size_t>(flow->input->samples.size(), 1);
        // Stops at 0.99 because tails may still be coming once all the input is delivered.
        flow->progress->step(0.99 * double(flow->delivered) / double(total));
    } catch (const EffectCancelled &) {
        flow->cancelled = true;
        return SOX_EOF;
    }
    return SOX_SUCCESS;
}

struct ChainDelete {
    void operator()(sox_effects_chain_t *chain) const { sox_delete_effects_chain(chain); }
};

void addEffect(sox_effects_chain_t *chain, sox_effect_t *effect, sox_signalinfo_t *signal,
               const sox_signalinfo_t &outputSignal) {
    const int added = sox_add_effect(chain, effect, signal, &outputSignal);
    // The chain keeps its own copy of the struct and takes over its private data, so only the
    // outer struct is freed here.
    std::free(effect);
    if (added != SOX_SUCCESS)
        throw std::runtime_error("The sound effect could not be set up");
}

void addOwnEffect(sox_effects_chain_t *chain, const sox_effect_handler_t &handler, Flow *flow,
                  sox_signalinfo_t *signal, const sox_signalinfo_t &outputSignal) {
    sox_effect_t *effect = sox_create_effect(&handler);
    *static_cast<Flow **>(effect->priv) = flow;
    addEffect(chain, effect, signal, outputSignal);
}

} // namespace

PcmAudio runSoxChain(const PcmAudio &input, const std::vector<SoxEffect> &effects,
                     const EffectProgress &progress) {
    // Setting the chain up and taking it down may warn through sox's globals; the flow itself
    // keeps to the chain, so that chains flow side by side.
    std::unique_lock lock(SoxLibrary::settingsMutex());
    SoxLibrary::start();

    sox_signalinfo_t signal{};
    signal.rate = input.sampleRate;
    signal.channels = unsigned(input.channels);
    signal.precision = 32;
    const sox_signalinfo_t outputSignal = signal;
    sox_encodinginfo_t encoding{};
    encoding.encoding = SOX_ENCODING_SIGN2;
    encoding.bits_per_sample = 32;
    std::unique_ptr<sox_effects_chain_t, ChainDelete> chain(
        sox_create_effects_chain(&encoding, &encoding));

    Flow flow;
    flow.input = &input;
    flow.progress = &progress;
    // Room for the input and a few seconds of tail, so that the output is not moved as it grows.
    constexpr int tailSeconds = 3;
    flow.output.reserve(input.samples.size()
                        + std::size_t(tailSeconds * input.sampleRate * input.channels));
    addOwnEffect(chain.get(), inputHandler, &flow, &signal, outputSignal);
    for (const SoxEffect &effect : effects) {
        sox_effect_t *created = SoxLibrary::create(effect);
        addEffect(chain.get(), created, &signal, outputSignal);
    }
    addOwnEffect(chain.get(), outputHandler, &flow, &signal, outputSignal);

    lock.unlock();
    sox_flow_effects(chain.get(), reportProgress, &flow);
    lock.lock();
    if (flow.cancelled)
        throw EffectCancelled();
    progress.step(1.0);

    PcmAudio output;
    output.sampleRate = input.sampleRate;
    output.channels = input.channels;
    output.samples = std::move(flow.output);
    return output;
}
