#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

// Turns an audio file of any container and codec GStreamer can read, sampled at 8 kHz or more,
// into 16 kHz mono signed 16-bit samples, streamed in order to a consumer (never the whole file
// in memory).
namespace AudioDecoder {

inline constexpr int speechSampleRate = 16000;

enum class Result { decoded, undecodable, stopped };

// Call once before any decoding.
void initialize();

// Hears the samples in order; false stops the decoding.
using SampleSink = std::function<bool(std::span<const std::int16_t>)>;
// Hears the audio's length in seconds when the container tells it, before the first samples.
using DurationSink = std::function<void(double)>;

// `undecodable` also when the decoding breaks after some samples were consumed.
Result decodeForSpeech(const std::string &path, const SampleSink &consume,
                       const DurationSink &duration = {});

} // namespace AudioDecoder
