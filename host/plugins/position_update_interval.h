#pragma once

#include <QtGlobal>
#include <algorithm>
#include <chrono>
#include <optional>

// While playing, the position is reported every 1/800 of the file's length, but no more often
// than every 16 ms and no less often than every 200 ms; an unknown length takes the longest.
constexpr std::chrono::milliseconds positionUpdateInterval(std::optional<qint64> durationUs) {
    using namespace std::chrono;
    constexpr milliseconds shortest(16);
    constexpr milliseconds longest(200);
    if (!durationUs)
        return longest;
    return std::clamp(duration_cast<milliseconds>(microseconds(*durationUs) / 800), shortest,
                      longest);
}
