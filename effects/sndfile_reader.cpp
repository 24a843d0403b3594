#include "effects/sndfile_reader.h"

#include <QFile>
#include <memory>
#include <sndfile.h>
#include <stdexcept>

namespace {

struct SndfileClose {
    void operator()(SNDFILE *file) const { sf_close(file); }
};

constexpr sf_count_t blockFrames = 65536;

} // namespace

std::optional<PcmAudio> readWithSndfile(const QString &path, const EffectProgress &progress) {
    SF_INFO info{};
    const std::unique_ptr<SNDFILE, SndfileClose> file(
        sf_open(QFile::encodeName(path).constData(), SFM_READ, &info));
    if (!file || info.channels < 1)
        return std::nullopt;
    PcmAudio audio;
    audio.sampleRate = info.samplerate > 0 ? info.samplerate : 44100;
    audio.channels = info.channels;
    // The length is what the header says, which a damaged or streamed file may overstate.
    const bool lengthKnown = info.frames > 0 && info.frames < SF_COUNT_MAX;
    if (lengthKnown)
        audio.samples.reserve(std::size_t(info.frames) * std::size_t(info.channels));
    std::size_t frames = 0;
    for (;;) {
        progress.step(lengthKnown ? double(frames) / double(info.frames) : 0.0);
        audio.samples.resize((frames + std::size_t(blockFrames)) * std::size_t(info.channels));
        const sf_count_t read = sf_readf_float(
            file.get(), audio.samples.data() + frames * std::size_t(info.channels), blockFrames);
        frames += std::size_t(std::max<sf_count_t>(read, 0));
        if (read < blockFrames)
            break;
    }
    if (sf_error(file.get()) != SF_ERR_NO_ERROR)
        throw std::runtime_error("The file could not be read as audio");
    audio.samples.resize(frames * std::size_t(info.channels));
    progress.step(1.0);
    return audio;
}
