#pragma once

#include <QString>

// Rewrites a speech clip as the application's recorder writes its files (WAV, 44 100 Hz,
// stereo, 16-bit), converting with GStreamer. Headerless input is read as 16 kHz mono 16-bit
// (the format of PocketSphinx's .raw test clips). False when the conversion fails.
bool writeAsRecording(const QString &input, const QString &output);

// Re-encodes an audio file with GStreamer: `encoding` is the end of a pipeline after
// audioconvert ! audioresample, such as "audio/x-raw,rate=8000,channels=1 ! wavenc" or
// "flacenc". False when the conversion fails or an element is not installed.
bool convertAudio(const QString &input, const QString &output, const QString &encoding);
