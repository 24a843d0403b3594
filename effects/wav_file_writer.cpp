/*
 * Stores float samples as a 16-bit WAV file by letting libsndfile encode them and call back into a
 * QSaveFile for its input and output. The samples go over in blocks, with a progress step before
 * each. The encoder has to be closed before the commit, and an exception before that point drops
 * the temporary file.
 */
#include "effects/wav_file_writer.h"

#include <QSaveFile>
#include <algorithm>
#include <memory>
#include <sndfile.h>
#include <stdexcept>

namespace {

// libsndfile writes through the save file, which keeps the data in its temporary file.
sf_count_t deviceLength(void *device) {
    return static_cast<QIODevice *>(device)->size();
}
// Any other origin counts from the start. With 100 bytes stored, an offset of -4 from SEEK_END
// lands on 96; a failed seek gives -1.
sf_count_t deviceSeek(sf_count_t offset, int whence, void *data) {
    auto *device = static_cast<QIODevice *>(data);
    const qint64 base = whence == SEEK_CUR   ? device->pos()
                        : whence == SEEK_END ? device->size()
                                             : 0;
    return device->seek(base + offset) ? device->pos() : -1;
}
sf_count_t deviceRead(void *buffer, sf_count_t count, void *device) {
    return static_cast<QIODevice *>(device)->read(static_cast<char *>(buffer), count);
}
sf_count_t deviceWrite(const void *buffer, sf_count_t count, void *device) {
    return static_cast<QIODevice *>(device)->write(static_cast<const char *>(buffer), count);
}
sf_count_t deviceTell(void *device) {
    return static_cast<QIODevice *>(device)->pos();
}

struct SndfileClose {
    void operator()(SNDFILE *file) const { sf_close(file); }
};

constexpr sf_count_t blockFrames = 16384;

std::runtime_error writeFailure(const QSaveFile &file) {
    return std::runtime_error(file.errorString().toStdString());
}

} // namespace

void writeWavFile(const QString &path, const PcmAudio &audio, const EffectProgress &progress) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw writeFailure(file);

    SF_INFO info{};
    info.samplerate = audio.sampleRate;
    info.channels = audio.channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SF_VIRTUAL_IO io{deviceLength, deviceSeek, deviceRead, deviceWrite, deviceTell};
    {
        // The callbacks get the address of `file` back as their `void *`. The enclosing block ends
        // the encoder's life early, because sf_close still updates the header through them.
        std::unique_ptr<SNDFILE, SndfileClose> sound(sf_open_virtual(&io, SFM_WRITE, &info, &file));
        if (!sound)
            throw std::runtime_error(sf_strerror(nullptr));
        // Full scale maps to the largest 16-bit value, without wrapping past it.
        sf_command(sound.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
        const sf_count_t frames = sf_count_t(audio.frames());
        // 40000 frames go out as 16384, 16384 and 7232. Empty audio skips the loop, so the
        // progress fraction never divides by zero.
        for (sf_count_t frame = 0; frame < frames; frame += blockFrames) {
            progress.step(double(frame) / double(frames));
            const sf_count_t count = std::min(blockFrames, frames - frame);
            if (sf_writef_float(sound.get(), audio.samples.data() + frame * audio.channels, count)
                != count)
                throw writeFailure(file);
        }
    }
    // Checked after the close, so that an error the device recorded during those last writes also
    // prevents the commit.
    if (file.error() != QFileDevice::NoError || !file.commit())
        throw writeFailure(file);
    progress.step(1.0);
}
