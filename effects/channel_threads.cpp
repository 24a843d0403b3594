#include "effects/channel_threads.h"

#include <future>

PcmAudio forEachChannelAtOnce(const PcmAudio &input, const ChannelEffect &effect,
                              const EffectProgress &progress) {
    const EffectProgress silent{{}, progress.cancelled};
    std::vector<std::vector<float>> outputs(std::size_t(input.channels));
    std::vector<std::future<void>> others;
    for (int channel = 1; channel < input.channels; ++channel)
        others.push_back(std::async(std::launch::async, [&, channel] {
            outputs[std::size_t(channel)] = effect(input.channel(channel), silent);
        }));
    std::exception_ptr failure;
    try {
        outputs[0] = effect(input.channel(0), progress);
    } catch (...) {
        failure = std::current_exception();
    }
    for (std::future<void> &other : others) {
        try {
            other.get();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    return PcmAudio::interleave(input.sampleRate, outputs);
}
