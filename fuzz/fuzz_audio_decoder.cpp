// Fuzz entry for the service's audio ingestion: the input is stored as an upload (a private
// temporary file, as the multipart reader stores it) and decoded by GStreamer to 16 kHz mono for
// recognition. Checked: the decoding ends with one of its two results, and every sample handed
// on can be read.

#include "audio_decoder.h"
#include "fuzz_input.h"
#include "upload_file.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace {

void initializeOnce() {
    static const bool initialized = [] {
        AudioDecoder::initialize();
        return true;
    }();
    (void)initialized;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    initializeOnce();
    UploadFile upload;
    check(upload.append(std::string_view(reinterpret_cast<const char *>(data), size)));

    std::int64_t samples = 0;
    std::int64_t sum = 0;
    const auto result = AudioDecoder::decodeForSpeech(
        upload.path(), [&samples, &sum](std::span<const std::int16_t> block) {
            samples += std::int64_t(block.size());
            // Every sample is read, so that a block reaching past its buffer shows.
            for (const std::int16_t sample : block)
                sum += sample;
            return true;
        });
    check(std::abs(sum) <= samples * 32768);
    check(result == AudioDecoder::Result::decoded || result == AudioDecoder::Result::undecodable);
    return 0;
}
