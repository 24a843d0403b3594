/*
 * Measures an sRGB colour once, at construction, and keeps the results beside it.
 */
#include "theme/color/hct.h"

#include "theme/color/cam16.h"
#include "theme/color/hct_solver.h"

namespace Orvalin::Color {

Hct::Hct(Argb argb)
    : m_argb(argb) {
    const Cam16 cam = Cam16::fromArgb(argb);
    m_hue = cam.hue;
    m_chroma = cam.chroma;
    m_tone = lstarFromArgb(argb);
}

Hct Hct::fromArgb(Argb argb) {
    return Hct(argb);
}

Hct Hct::from(double hue, double chroma, double tone) {
    // Coordinates are measured from the solved colour, so chroma() may be lower than requested.
    return Hct(solveToArgb(hue, chroma, tone));
}

} // namespace Orvalin::Color
