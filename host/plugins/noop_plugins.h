#pragma once

#include "plugin_registry.h"

// Services the application has no caller for; registered so that the registry keeps its order.
struct SecondaryAudioPlayerPlugin {
    static void registerWith(PluginRegistry::Registrar) {}
};
struct SecureKeyStoragePlugin {
    static void registerWith(PluginRegistry::Registrar) {}
};
