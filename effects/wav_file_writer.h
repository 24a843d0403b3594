#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

#include <QString>

// Writes `audio` as a 16-bit PCM WAV file at `path`, whole or not at all: it is written to a
// temporary file beside it and renamed at the end, and nothing is left when writing fails or is
// cancelled. Throws std::runtime_error saying why in words for the user.
void writeWavFile(const QString &path, const PcmAudio &audio, const EffectProgress &progress = {});
