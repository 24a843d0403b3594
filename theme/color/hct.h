#pragma once

#include "theme/color/color_utils.h"

namespace Orvalin::Color {

// A colour as CAM16 hue and chroma with L* as its tone: the space Material colour schemes are
// built in. Every Hct is an sRGB colour; asking for an out-of-gamut chroma gives the closest
// in-gamut one of that hue and tone.
class Hct {
public:
    static Hct fromArgb(Argb argb);
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    Argb toArgb() const { return m_argb; }

private:
    explicit Hct(Argb argb);

    double m_hue;
    double m_chroma;
    double m_tone;
    Argb m_argb;
};

} // namespace Orvalin::Color
