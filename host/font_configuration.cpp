#include "host/font_configuration.h"

#include <fontconfig/fontconfig.h>
#include <thread>

namespace {
// Joined at the latest when the program ends, whether or not a window waited for it.
struct Loading {
    std::thread thread;

    ~Loading() { finish(); }
    void finish() {
        if (thread.joinable())
            thread.join();
    }
};

Loading &loading() {
    static Loading loading;
    return loading;
}
} // namespace

void startLoadingFontConfiguration() {
    if (!loading().thread.joinable())
        loading().thread = std::thread([] { FcInit(); });
}

void finishLoadingFontConfiguration() {
    loading().finish();
}
