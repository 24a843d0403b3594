#pragma once

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>
#include <sox.h>
#include <string>
#include <vector>

// One of sox's effects with its arguments, as on sox's command line.
struct SoxEffect {
    std::string name;
    std::vector<std::string> arguments;
};

namespace SoxLibrary {

// sox keeps its settings in globals: effects are made and chains run under this lock, after
// start() has set the library up once.
std::mutex &settingsMutex();
void start();

// A new effect with its arguments taken; throws when sox lacks it or refuses them.
sox_effect_t *create(const SoxEffect &effect);

// Inline, as they run for every sample that goes through sox. Full scale is sox's largest sample;
// a float multiplied up in double precision, as 1.0f in float would round past it.
inline sox_sample_t toSox(float sample) {
    if (std::isnan(sample))
        return 0;
    return sox_sample_t(double(std::clamp(sample, -1.0f, 1.0f))
                        * double(std::numeric_limits<sox_sample_t>::max()));
}
inline float fromSox(sox_sample_t sample) {
    return float(double(sample) / -double(std::numeric_limits<sox_sample_t>::min()));
}

} // namespace SoxLibrary
