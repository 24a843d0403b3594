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

enum class Result { decoded, undecodable };

// Call once before any decoding.
void initialize();

Result decodeForSpeech(const std::string &path,
                       const std::function<void(std::span<const std::int16_t>)> &consume);

} // namespace AudioDecoder
