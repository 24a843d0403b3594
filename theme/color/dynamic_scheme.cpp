/*
 * Builds the palettes of a scheme from the hue of one seed colour.
 */
#include "theme/color/dynamic_scheme.h"

namespace Orvalin::Color {

DynamicScheme DynamicScheme::tonalSpot(Argb seed, bool isDark, double contrastLevel) {
    // Only the hue is read from the seed: a pale and a vivid seed of equal hue yield identical
    // palettes. The error palette ignores the seed altogether.
    const Hct source = Hct::fromArgb(seed);
    const double hue = source.hue();
    return DynamicScheme{
        .sourceColor = source,
        .isDark = isDark,
        .contrastLevel = contrastLevel,
        .primaryPalette = TonalPalette(hue, 36.0),
        .secondaryPalette = TonalPalette(hue, 16.0),
        .tertiaryPalette = TonalPalette(sanitizeDegrees(hue + 60.0), 24.0),
        .neutralPalette = TonalPalette(hue, 6.0),
        .neutralVariantPalette = TonalPalette(hue, 8.0),
        .errorPalette = TonalPalette(25.0, 84.0),
    };
}

} // namespace Orvalin::Color
