#pragma once

#include <QString>

// Rewrites a speech clip as the application's recorder writes its files (WAV, 44 100 Hz,
// stereo, 16-bit), converting with GStreamer. Headerless input is read as 16 kHz mono 16-bit
// (the format of PocketSphinx's .raw test clips). False when the conversion fails.
bool writeAsRecording(const QString &input, const QString &output);
