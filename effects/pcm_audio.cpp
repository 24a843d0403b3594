/*
 * Converts between interleaved samples and one vector per channel, so that effects working channel
 * by channel can take a recording apart and rebuild it.
 */
#include "effects/pcm_audio.h"

#include <algorithm>

// `index` has to be in 0 to channels - 1. With two channels, index 1 picks samples 1, 3, 5 and so
// on.
std::vector<float> PcmAudio::channel(int index) const {
    std::vector<float> result(frames());
    for (std::size_t frame = 0; frame < result.size(); ++frame)
        result[frame] = samples[frame * channels + index];
    return result;
}

PcmAudio PcmAudio::interleave(int sampleRate,
                              const std::vector<std::vector<float>> &channelSamples) {
    PcmAudio audio;
    audio.sampleRate = sampleRate;
    audio.channels = int(channelSamples.size());
    std::size_t length = 0;
    for (const std::vector<float> &samples : channelSamples)
        length = std::max(length, samples.size());
    // Zeroed at full size first: channels of 3 and 2 samples give 6, the last of them left at 0.
    audio.samples.assign(length * channelSamples.size(), 0.0f);
    for (std::size_t channel = 0; channel < channelSamples.size(); ++channel) {
        const std::vector<float> &samples = channelSamples[channel];
        for (std::size_t frame = 0; frame < samples.size(); ++frame)
            audio.samples[frame * channelSamples.size() + channel] = samples[frame];
    }
    return audio;
}
