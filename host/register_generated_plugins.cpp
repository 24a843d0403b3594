#include "register_generated_plugins.h"

#include "noop_plugins.h"
#include "plugin_registry.h"

void RegisterGeneratedPlugins(PluginRegistry &registry)
{
    SecondaryAudioPlayerPlugin::registerWith(registry.registrarFor(QStringLiteral("SecondaryAudioPlayerPlugin")));
}
