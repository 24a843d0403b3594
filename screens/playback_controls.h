#pragma once

#include <QString>
#include <chrono>

class AudioProvider;

// The play/pause button: pauses what plays, or plays `path` from its start when there is one.
// Nothing waits for the player; its failures go to the log.
void togglePlayback(AudioProvider *audio, const QString &path);
// The stop button.
void stopPlayback(AudioProvider *audio);
// A move of the seek bar.
void seekPlayback(AudioProvider *audio, std::chrono::milliseconds position);
