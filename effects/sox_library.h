#pragma once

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

sox_sample_t toSox(float sample);
float fromSox(sox_sample_t sample);

} // namespace SoxLibrary
