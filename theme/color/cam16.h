#pragma once

#include "theme/color/color_utils.h"

namespace Orvalin::Color {

// A colour's hue, chroma and lightness J in the CAM16 appearance model, seen under the standard
// viewing conditions.
struct Cam16 {
    double hue;
    double chroma;
    double j;

    static Cam16 fromArgb(Argb argb);
};

} // namespace Orvalin::Color
