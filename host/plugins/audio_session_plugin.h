#pragma once

#include "platform/audio_session.h"
#include "platform/plugin_registry.h"

// Linux has no audio session to configure: PulseAudio routes every stream by itself.
class NoopAudioSession : public AudioSession {
public:
    QCoro::Task<> configureForSpeech() override { co_return; }
};

struct AudioSessionPlugin {
    static void registerWith(PluginRegistry::Registrar registrar);
};
