#include "register_generated_plugins.h"

#include "audio_player_plugin.h"
#include "audio_session_plugin.h"
#include "file_open_dialog_plugin.h"
#include "microphone_recorder_plugin.h"
#include "plugin_registry.h"
#include "preference_store_plugin.h"
#include "url_opener_plugin.h"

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
}
