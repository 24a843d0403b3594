/*
 * Turns PCM samples into a complete WAV file held in a string, by giving libsndfile callbacks that
 * work on a growing buffer instead of a file on disk. The samples go out in one write, and the
 * encoder is closed before the buffer is handed to the caller. A failed open or a short write
 * becomes a std::runtime_error with the library's text.
 */
#include "wav_encoder.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <sndfile.h>
#include <stdexcept>

namespace {

// libsndfile's virtual I/O over a growing string.
struct MemoryFile {
    std::string bytes;
    sf_count_t position = 0;

    static sf_count_t length(void *self) noexcept { return sf_count_t(file(self).bytes.size()); }
    static sf_count_t seek(sf_count_t offset, int whence, void *self) noexcept {
        MemoryFile &f = file(self);
        const sf_count_t base = whence == SEEK_SET   ? 0
                                : whence == SEEK_CUR ? f.position
                                                     : sf_count_t(f.bytes.size());
        // A target before the start becomes 0, but one past the end is kept: a later write there
        // fills the gap with zeros when it resizes. From the end of 44 bytes, an offset of -4
        // gives 40.
        f.position = std::max<sf_count_t>(0, base + offset);
        return f.position;
    }
    static sf_count_t read(void *out, sf_count_t count, void *self) noexcept {
        MemoryFile &f = file(self);
        const sf_count_t available =
            std::max<sf_count_t>(0, sf_count_t(f.bytes.size()) - f.position);
        const sf_count_t n = std::min(count, available);
        std::memcpy(out, f.bytes.data() + f.position, std::size_t(n));
        f.position += n;
        return n;
    }
    static sf_count_t write(const void *in, sf_count_t count, void *self) noexcept {
        MemoryFile &f = file(self);
        const auto end = std::size_t(f.position + count);
        try {
            // Growing only past the end lets a header be rewritten in place without cutting off
            // the samples behind it.
            if (f.bytes.size() < end)
                f.bytes.resize(end);
        } catch (...) {
            return 0; // libsndfile reports the short write; nothing may cross its C frames
        }
        std::memcpy(f.bytes.data() + f.position, in, std::size_t(count));
        f.position += count;
        return count;
    }
    static sf_count_t tell(void *self) noexcept { return file(self).position; }
    static MemoryFile &file(void *self) noexcept { return *static_cast<MemoryFile *>(self); }
};

struct SndfileClose {
    void operator()(SNDFILE *file) const { sf_close(file); }
};

} // namespace

std::string encodeWav(const Pcm &pcm) {
    SF_VIRTUAL_IO io{&MemoryFile::length, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write,
                     &MemoryFile::tell};
    MemoryFile memory;
    memory.bytes.reserve(pcm.samples.size() * sizeof(std::int16_t) + 64);
    SF_INFO info{};
    info.samplerate = pcm.sampleRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    {
        // Closing writes the final sizes into the header through the callbacks, so this scope must
        // end before the bytes are moved out.
        std::unique_ptr<SNDFILE, SndfileClose> file{
            sf_open_virtual(&io, SFM_WRITE, &info, &memory)};
        if (!file)
            throw std::runtime_error(sf_strerror(nullptr));
        const auto frames = sf_count_t(pcm.samples.size());
        if (sf_write_short(file.get(), pcm.samples.data(), frames) != frames)
            throw std::runtime_error(sf_strerror(file.get()));
    }
    return std::move(memory.bytes);
}
