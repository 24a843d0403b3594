#pragma once

#include "theme/color/color_utils.h"

namespace Orvalin::Color {

// Finds the sRGB colour with the given CAM16 hue and chroma and L* tone. When that chroma is out
// of gamut at that hue and tone, answers the most chromatic colour that is in gamut, keeping the
// hue and the tone.
Argb solveToArgb(double hueDegrees, double chroma, double lstar);

} // namespace Orvalin::Color
