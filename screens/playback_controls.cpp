/*
 * Turns button presses into player calls that are started and left to run, doing nothing without a
 * controller.
 */
#include "screens/playback_controls.h"

#include "platform/fire_and_log.h"
#include "providers/audio_provider.h"
#include "screens/screen_log.h"

void togglePlayback(AudioProvider *audio, const QString &path) {
    if (!audio)
        return;
    // Pausing comes first and ignores the path: while another file plays, a press pauses that one,
    // and only the next plays this path.
    if (audio->isPlaying())
        fireAndLog(audio->pause(), lcScreens, QStringLiteral("Pausing"));
    else if (!path.isEmpty())
        fireAndLog(audio->playFile(path), lcScreens, QStringLiteral("Playing ") + path);
}

void stopPlayback(AudioProvider *audio) {
    if (audio)
        fireAndLog(audio->stop(), lcScreens, QStringLiteral("Stopping"));
}

void seekPlayback(AudioProvider *audio, std::chrono::milliseconds position) {
    if (audio)
        fireAndLog(audio->seek(position), lcScreens, QStringLiteral("Seeking"));
}
