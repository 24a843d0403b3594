#pragma once

#include <QString>

// A speech speed as shown to the user: the shortest decimal that reads back as the same number,
// with at least one fraction digit, then "x" (1 -> "1.0x", 1.25 -> "1.25x").
QString speedText(double speed);
