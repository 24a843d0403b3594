#pragma once

#include "theme/color/color_utils.h"

namespace Orvalin::Color {

// The CAM16 viewing environment. Only the standard one is used: sRGB white, an adapting
// luminance of a mid-grey 200-lux scene, an L* 50 background and an average surround.
struct ViewingConditions {
    double n;
    double aw;
    double nbb;
    double ncb;
    double c;
    double nc;
    Vec3 rgbD;
    double fl;
    double fLRoot;
    double z;

    static const ViewingConditions &standard();
};

} // namespace Orvalin::Color
