#pragma once

#include "platform/errors.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Where the host registers the platform services that the application reaches by interface.
// Each plugin registers under its own key (its class name) through a registrar.
class PluginRegistry {
public:
    class Registrar {
    public:
        // Makes `factory` the source of `Interface`; a later registration replaces it.
        template<class Interface>
        void provide(std::function<std::shared_ptr<Interface>()> factory) {
            m_registry.m_factories.insert(QString::fromLatin1(Interface::interfaceName),
                                          [factory] { return std::shared_ptr<void>(factory()); });
        }

    private:
        friend class PluginRegistry;
        explicit Registrar(PluginRegistry &registry)
            : m_registry(registry) {}
        PluginRegistry &m_registry;
    };

    static PluginRegistry &instance();

    Registrar registrarFor(const QString &pluginKey);
    // Plugin keys in the order they were registered.
    QStringList pluginKeys() const { return m_keys; }

    // Throws PlatformError when no plugin provides `Interface`.
    template<class Interface> std::shared_ptr<Interface> create() const {
        const auto factory = m_factories.value(QString::fromLatin1(Interface::interfaceName));
        if (!factory)
            throw PlatformError(QStringLiteral("No platform service provides ")
                                + QString::fromLatin1(Interface::interfaceName));
        return std::static_pointer_cast<Interface>(factory());
    }

    // Forgets every registration, so that a test can register its own services.
    void clear();

private:
    QStringList m_keys;
    QHash<QString, std::function<std::shared_ptr<void>()>> m_factories;
};
