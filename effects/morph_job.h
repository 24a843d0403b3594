#pragma once

#include "effects/effect_progress.h"

#include <QString>
#include <chrono>
#include <functional>

// One application of a voice effect to a file: reads `inputPath`, applies `effectId` and writes
// the result to `outputPath` as 16-bit PCM WAV, whole or not at all. The input is only read.
// `inputRead` learns the input's length once it is read. Throws std::runtime_error saying why in
// words for the user, EffectCancelled when asked to stop.
using InputLength = std::function<void(std::chrono::duration<double> length)>;
void morphFile(const QString &inputPath, const QString &effectId, const QString &outputPath,
               const EffectProgress &progress = {}, const InputLength &inputRead = {});
