#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

#include <QString>
#include <optional>

// Reads the file whole with libsndfile (WAV, FLAC, Ogg Vorbis and Opus, MP3, ...), straight into
// one buffer: nothing, when libsndfile does not know the file's format. Throws
// std::runtime_error when a file it knows cannot be read through, EffectCancelled when asked to
// stop.
std::optional<PcmAudio> readWithSndfile(const QString &path, const EffectProgress &progress);
