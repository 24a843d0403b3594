#include "effects/sox_library.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

namespace SoxLibrary {

std::mutex &settingsMutex() {
    static std::mutex mutex;
    return mutex;
}

void start() {
    static std::once_flag once;
    // If the start throws, the flag stays unset and the next call tries again.
    std::call_once(once, [] {
        if (sox_init() != SOX_SUCCESS)
            throw std::runtime_error("The sound effects library could not start");
        // Its warnings (an echo that might clip) go nowhere: the output is limited afterwards.
        sox_get_globals()->verbosity = 0;
    });
}

sox_effect_t *create(const SoxEffect &effect) {
    const sox_effect_handler_t *handler = sox_find_effect(effect.name.c_str());
    if (!handler)
        throw std::runtime_error("The sound effects library lacks " + effect.name);
    sox_effect_t *created = sox_create_effect(handler);
    std::vector<char *> arguments;
    // sox takes its options as plain char pointers; they point into `effect`, which outlives the
    // call.
    for (const std::string &argument : effect.arguments)
        arguments.push_back(const_cast<char *>(argument.c_str()));
    if (sox_effect_options(created, int(arguments.size()), arguments.data()) != SOX_SUCCESS) {
        std::free(created->priv);
        std::free(created);
        throw std::runtime_error("The sound effect " + effect.name + " refused its settings");
    }
    return created;
}

} // namespace SoxLibrary
