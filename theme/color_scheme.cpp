/*
 * Fills a ColorScheme with concrete Qt colours for one seed and brightness. It builds a
 * DynamicScheme, resolves each role against it and stores the result, so the returned value no
 * longer depends on the scheme or the roles.
 */
#include "theme/color_scheme.h"

#include "theme/color/material_dynamic_colors.h"

using namespace Orvalin::Color;

ColorScheme ColorScheme::tonalSpot(QRgb seed, bool dark) {
    // Level 0.0 selects the normal entry of each contrast curve.
    const DynamicScheme scheme = DynamicScheme::tonalSpot(seed, dark, 0.0);
    const auto color = [&scheme](const DynamicColor &role) {
        // fromRgba keeps the alpha of the value, which fromRgb would ignore.
        return QColor::fromRgba(role.getArgb(scheme));
    };
    ColorScheme s;
    // Each call resolves its role's background and pair by itself, so the order of these
    // assignments does not matter.
    s.primary = color(Roles::primary());
    s.onPrimary = color(Roles::onPrimary());
    s.primaryContainer = color(Roles::primaryContainer());
    s.onPrimaryContainer = color(Roles::onPrimaryContainer());
    s.inversePrimary = color(Roles::inversePrimary());
    s.secondary = color(Roles::secondary());
    s.onSecondary = color(Roles::onSecondary());
    s.secondaryContainer = color(Roles::secondaryContainer());
    s.onSecondaryContainer = color(Roles::onSecondaryContainer());
    s.tertiary = color(Roles::tertiary());
    s.onTertiary = color(Roles::onTertiary());
    s.tertiaryContainer = color(Roles::tertiaryContainer());
    s.onTertiaryContainer = color(Roles::onTertiaryContainer());
    s.error = color(Roles::error());
    s.onError = color(Roles::onError());
    s.errorContainer = color(Roles::errorContainer());
    s.onErrorContainer = color(Roles::onErrorContainer());
    // background and surface share a tone rule and a palette and come out equal.
    s.background = color(Roles::background());
    s.onBackground = color(Roles::onBackground());
    s.surface = color(Roles::surface());
    s.onSurface = color(Roles::onSurface());
    s.surfaceVariant = color(Roles::surfaceVariant());
    s.onSurfaceVariant = color(Roles::onSurfaceVariant());
    s.surfaceDim = color(Roles::surfaceDim());
    s.surfaceBright = color(Roles::surfaceBright());
    s.surfaceContainerLowest = color(Roles::surfaceContainerLowest());
    s.surfaceContainerLow = color(Roles::surfaceContainerLow());
    s.surfaceContainer = color(Roles::surfaceContainer());
    s.surfaceContainerHigh = color(Roles::surfaceContainerHigh());
    s.surfaceContainerHighest = color(Roles::surfaceContainerHighest());
    s.inverseSurface = color(Roles::inverseSurface());
    s.inverseOnSurface = color(Roles::inverseOnSurface());
    s.outline = color(Roles::outline());
    s.outlineVariant = color(Roles::outlineVariant());
    s.shadow = color(Roles::shadow());
    s.scrim = color(Roles::scrim());
    // At standard contrast primary keeps its preferred tone, so this equals s.primary.
    s.surfaceTint = color(Roles::surfaceTint());
    return s;
}
