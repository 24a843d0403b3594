#pragma once

#include <QByteArray>

// A speed as a JSON number: the shortest decimal that reads back as the same double, with ".0"
// added when it has no fraction part (1 -> "1.0", 1.25 -> "1.25"). Magnitudes below 1e-6 or from
// 1e21 up use exponent notation ("1e+21"), as JSON allows. Throws FormatError for NaN and the
// infinities, which JSON cannot carry.
QByteArray formatSpeed(double speed);
