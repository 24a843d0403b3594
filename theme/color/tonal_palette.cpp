/*
 * Turns a fixed hue and chroma plus a requested tone into an sRGB colour, solved anew on each
 * call.
 */
#include "theme/color/tonal_palette.h"

#include "theme/color/hct_solver.h"

namespace Orvalin::Color {

TonalPalette::TonalPalette(double hue, double chroma)
    : m_hue(hue)
    , m_chroma(chroma) {
}

Argb TonalPalette::tone(double tone) const {
    return solveToArgb(m_hue, m_chroma, tone);
}

} // namespace Orvalin::Color
