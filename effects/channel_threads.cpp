#include "effects/channel_threads.h"

#include <algorithm>
#include <future>
#include <sched.h>
#include <thread>

namespace {

bool sameChannel(const PcmAudio &audio, int first, int second) {
    const auto channels = std::size_t(audio.channels);
    for (std::size_t at = 0; at < audio.samples.size(); at += channels) {
        if (audio.samples[at + std::size_t(first)] != audio.samples[at + std::size_t(second)])
            return false;
    }
    return true;
}

// The processors this process may run on: fewer than the machine has under taskset or a
// container's limit, where more threads would only take turns.
int usableProcessors() {
    cpu_set_t allowed;
    if (sched_getaffinity(0, sizeof allowed, &allowed) == 0)
        return std::max(1, CPU_COUNT(&allowed));
    return std::max(1, int(std::thread::hardware_concurrency()));
}

} // namespace

void runAtOnce(std::size_t count,
               const std::function<void(std::size_t index, const EffectProgress &)> &work,
               const EffectProgress &progress) {
    const EffectProgress silent{{}, progress.cancelled};
    std::vector<std::future<void>> others;
    for (std::size_t index = 1; index < count; ++index)
        others.push_back(std::async(std::launch::async, [&, index] { work(index, silent); }));
    std::exception_ptr failure;
    try {
        if (count > 0)
            work(0, progress);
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
}

PcmAudio forEachChannelAtOnce(const PcmAudio &input, const ChannelEffect &effect,
                              const EffectProgress &progress) {
    // Each channel's first appearance, and the channels worked on.
    std::vector<std::size_t> original(std::size_t(input.channels));
    std::vector<int> distinct;
    for (int channel = 0; channel < input.channels; ++channel) {
        original[std::size_t(channel)] = distinct.size();
        for (std::size_t earlier = 0; earlier < distinct.size(); ++earlier) {
            if (sameChannel(input, distinct[earlier], channel)) {
                original[std::size_t(channel)] = earlier;
                break;
            }
        }
        if (original[std::size_t(channel)] == distinct.size())
            distinct.push_back(channel);
    }
    std::vector<std::vector<float>> outputs(distinct.size());
    const int processors = std::max(1, usableProcessors() / int(distinct.size()));
    runAtOnce(
        distinct.size(),
        [&](std::size_t index, const EffectProgress &channelProgress) {
            outputs[index] = effect(input.channel(distinct[index]), processors, channelProgress);
        },
        progress);
    std::vector<std::vector<float>> channels;
    for (auto channel = original.begin(); channel != original.end(); ++channel) {
        const bool usedAgain = std::find(channel + 1, original.end(), *channel) != original.end();
        channels.push_back(usedAgain ? outputs[*channel] : std::move(outputs[*channel]));
    }
    return PcmAudio::interleave(input.sampleRate, channels);
}
