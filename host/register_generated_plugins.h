#pragma once

class PluginRegistry;

// Registers every platform service the application reaches, each under its plugin's class name.
void RegisterGeneratedPlugins(PluginRegistry &registry);
