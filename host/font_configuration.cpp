#include "host/font_configuration.h"

#include <fontconfig/fontconfig.h>
#include <thread>

namespace {
// Joined at the latest when the program ends, whether or not a window waited for it.
std::jthread &loading() {
    static std::jthread thread;
    return thread;
}
} // namespace

void startLoadingFontConfiguration() {
    if (!loading().joinable())
        loading() = std::jthread([] { FcInit(); });
}

void finishLoadingFontConfiguration() {
    if (loading().joinable())
        loading().join();
}
