#pragma once

#include <QString>
#include <chrono>

// A moment in a recording as a clock shows it: "0:12", "12:05", and "1:02:03" past an hour;
// parts of a second are dropped.
QString clockText(std::chrono::milliseconds moment);
