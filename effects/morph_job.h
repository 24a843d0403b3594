#pragma once

#include "effects/effect_progress.h"

#include <QString>

// One application of a voice effect to a file: reads `inputPath`, applies `effectId` and writes
// the result to `outputPath` as 16-bit PCM WAV, whole or not at all. The input is only read.
// Throws std::runtime_error saying why in words for the user, EffectCancelled when asked to stop.
void morphFile(const QString &inputPath, const QString &effectId, const QString &outputPath,
               const EffectProgress &progress = {});
