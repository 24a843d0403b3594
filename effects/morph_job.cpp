/*
 * Takes one file through an effect by reading, applying and writing in turn, each step with its
 * own slice of the progress range.
 */
#include "effects/morph_job.h"

#include "effects/audio_file_reader.h"
#include "effects/voice_effects.h"
#include "effects/wav_file_writer.h"

void morphFile(const QString &inputPath, const QString &effectId, const QString &outputPath,
               const EffectProgress &progress, const InputLength &inputRead) {
    // Reading and writing are quick next to most effects.
    const PcmAudio input = readAudioFile(inputPath, progress.part(0.0, 0.1));
    if (inputRead)
        inputRead(std::chrono::duration<double>(input.seconds()));
    const PcmAudio output =
        VoiceEffects::apply(effectId.toStdString(), input, progress.part(0.1, 0.9));
    // The writer is reached only with a finished result, so a cancelled or failed effect never
    // gets this far.
    writeWavFile(outputPath, output, progress.part(0.9, 1.0));
}
