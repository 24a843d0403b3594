/*
 * Keeps one process-wide list of plugin keys and one factory per interface name, which registrars
 * fill in.
 */
#include "platform/plugin_registry.h"

PluginRegistry &PluginRegistry::instance() {
    static PluginRegistry registry;
    return registry;
}

PluginRegistry::Registrar PluginRegistry::registrarFor(const QString &pluginKey) {
    m_keys.append(pluginKey);
    return Registrar(*this);
}

void PluginRegistry::clear() {
    m_keys.clear();
    m_factories.clear();
}
