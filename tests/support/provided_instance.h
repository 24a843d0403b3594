#pragma once

#include "platform/plugin_registry.h"

#include <QString>
#include <memory>

// Has the registry hand this one object, under a registration of the test's own, to everything
// that asks for `Interface` from now on; the test keeps its own pointer to script and inspect it.
template<class Interface>
void provideInstance(const QString &registration, std::shared_ptr<Interface> instance) {
    PluginRegistry::instance().registrarFor(registration).provide<Interface>([instance] {
        return instance;
    });
}
