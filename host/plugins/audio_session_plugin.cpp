/*
 * Offers an audio session whose configuration completes at once, changing nothing.
 */
#include "host/plugins/audio_session_plugin.h"

void AudioSessionPlugin::registerWith(PluginRegistry::Registrar registrar) {
    registrar.provide<AudioSession>([] { return std::make_shared<NoopAudioSession>(); });
}
