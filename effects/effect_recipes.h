#pragma once

#include "effects/phase_vocoder.h"
#include "effects/sox_library.h"

#include <vector>

// How each effect is made, shared by a recording's effect and the live one so that both sound
// the same.
namespace EffectRecipes {

// The robot voice's one pitch, whatever the speaker's.
inline constexpr double robotPitchHz = 100.0;
inline constexpr double deepSemitones = -5.0;
inline constexpr double chipmunkSemitones = 7.0;

struct SpectralVoice {
    int frameLength = 0;
    int hop = 0;
    SpectrumRewrite rewrite;
};

SpectralVoice robot(int sampleRate);
SpectralVoice whisper(int sampleRate);
std::vector<SoxEffect> echo();
// The hall itself; a recording is given room for its tail first.
std::vector<SoxEffect> reverb();

} // namespace EffectRecipes
