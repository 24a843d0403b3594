#pragma once

#include "effects/effect_progress.h"
#include "effects/pcm_audio.h"

#include <QString>

// Reads any audio file libsndfile or GStreamer can decode (WAV, MP3, Ogg, AAC, ...) whole, at its
// own rate and with its own channels. Throws std::runtime_error saying why in words for the user
// when the file holds no sound it can read (a MIDI file among them), EffectCancelled when asked to
// stop.
PcmAudio readAudioFile(const QString &path, const EffectProgress &progress = {});
