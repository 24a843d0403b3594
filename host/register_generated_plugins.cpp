#include "host/register_generated_plugins.h"

#include "host/plugins/audio_player_plugin.h"
#include "host/plugins/audio_session_plugin.h"
#include "host/plugins/file_open_dialog_plugin.h"
#include "host/plugins/file_save_dialog_plugin.h"
#include "host/plugins/microphone_recorder_plugin.h"
#include "host/plugins/preference_store_plugin.h"
#include "host/plugins/url_opener_plugin.h"
#include "host/plugins/voice_monitor_plugin.h"
#include "platform/plugin_registry.h"

namespace {
template<class Plugin> void registerPlugin(PluginRegistry &registry, const char *className) {
    Plugin::registerWith(registry.registrarFor(QString::fromLatin1(className)));
}
} // namespace

// Each key is the plugin's class name. Only services the application calls are registered: a
// second audio player and a secure key storage would have no caller.
void RegisterGeneratedPlugins(PluginRegistry &registry) {
    registerPlugin<AudioSessionPlugin>(registry, "AudioSessionPlugin");
    registerPlugin<FileOpenDialogPlugin>(registry, "FileOpenDialogPlugin");
    registerPlugin<AudioPlayerPlugin>(registry, "AudioPlayerPlugin");
    registerPlugin<MicrophoneRecorderPlugin>(registry, "MicrophoneRecorderPlugin");
    registerPlugin<PreferenceStorePlugin>(registry, "PreferenceStorePlugin");
    registerPlugin<UrlOpenerPlugin>(registry, "UrlOpenerPlugin");
    registerPlugin<FileSaveDialogPlugin>(registry, "FileSaveDialogPlugin");
    registerPlugin<VoiceMonitorPlugin>(registry, "VoiceMonitorPlugin");
}
