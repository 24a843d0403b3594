#pragma once

#include "theme/color/hct.h"
#include "theme/color/tonal_palette.h"

namespace Orvalin::Color {

// The palettes a scheme's colour roles are drawn from, with its brightness and contrast level
// (-1 reduced, 0 standard, 1 high).
struct DynamicScheme {
    Hct sourceColor;
    bool isDark;
    double contrastLevel;
    TonalPalette primaryPalette;
    TonalPalette secondaryPalette;
    TonalPalette tertiaryPalette;
    TonalPalette neutralPalette;
    TonalPalette neutralVariantPalette;
    TonalPalette errorPalette;

    // The tonal-spot variant: calm palettes of the seed's hue, tertiary a sixth of the way round.
    static DynamicScheme tonalSpot(Argb seed, bool isDark, double contrastLevel);
};

} // namespace Orvalin::Color
