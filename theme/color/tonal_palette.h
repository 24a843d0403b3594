#pragma once

#include "theme/color/color_utils.h"

namespace Orvalin::Color {

// All tones of one hue at one chroma.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    Argb tone(double tone) const;

private:
    double m_hue;
    double m_chroma;
};

} // namespace Orvalin::Color
