/*
 * Defines each colour role as a constant record of palette, tone rule, background, contrast curve
 * and pair rule, which DynamicColor::getTone evaluates against a scheme. Each record is a
 * function-local static, built on the first call and returned by reference, so a role has one
 * address and can be recognised by it. Roles refer to one another through lambdas that run only
 * when a tone is asked for; this lets two paired roles name each other without recursion while
 * they are being built. The lambdas capture nothing, as they must convert to plain function
 * pointers.
 */
#include "theme/color/material_dynamic_colors.h"

namespace Orvalin::Color::Roles {

namespace {

// Text and accents are checked against the surface container that contrasts least with them.
const DynamicColor &highestSurface(const DynamicScheme &s) {
    // Light text has least contrast on the lightest surface and dark text on the darkest. At
    // standard contrast surfaceBright is 24 against 22 for surfaceContainerHighest in a dark
    // scheme, and surfaceDim is 87 against 90 in a light one.
    return s.isDark ? surfaceBright() : surfaceDim();
}

} // namespace

// With no background of its own, the role keeps its rule's tone at every contrast level and ends
// the chain of lookups for onBackground.
const DynamicColor &background() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 6.0 : 98.0; },
        .isBackground = true,
    };
    return color;
}

// Tone 90 on 6 gives about 14:1 and 10 on 98 about 16:1, so the curve's highest value of 7 never
// moves the preferred tones. Only a level below 0 does, because getTone then derives the tone from
// the background.
const DynamicColor &onBackground() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 90.0 : 10.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & { return background(); },
        .contrastCurve = {3.0, 3.0, 4.5, 7.0},
    };
    return color;
}

// Follows the same rule as background() but is a separate object, so either can be changed alone.
const DynamicColor &surface() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 6.0 : 98.0; },
        .isBackground = true,
    };
    return color;
}

const DynamicColor &surfaceDim() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone =
            [](const DynamicScheme &s) {
                // ContrastCurve serves here as a table of tones, not ratios: level 0.25 gives
                // 83.5, halfway between 87 and 80. The first two entries are equal, so reduced
                // contrast leaves the surface as it is.
                return s.isDark ? 6.0 : ContrastCurve{87, 87, 80, 75}.get(s.contrastLevel);
            },
        .isBackground = true,
    };
    return color;
}

const DynamicColor &surfaceBright() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone =
            [](const DynamicScheme &s) {
                // The counterpart of surfaceDim: here the dark scheme varies with contrast, and
                // the light one stays at the tone of surface().
                return s.isDark ? ContrastCurve{24, 24, 29, 34}.get(s.contrastLevel) : 98.0;
            },
        .isBackground = true,
    };
    return color;
}

const DynamicColor &surfaceContainerLowest() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone =
            [](const DynamicScheme &s) {
                // In a dark scheme this container sinks towards black as contrast rises, while the
                // other containers get lighter, so the steps between them widen.
                return s.isDark ? ContrastCurve{4, 4, 2, 0}.get(s.contrastLevel) : 100.0;
            },
        .isBackground = true,
    };
    return color;
}

const DynamicColor &surfaceContainerLow() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone =
            [](const DynamicScheme &s) {
                // The light tone holds at 96 up to level 0.5 and only then slides to 95; level
                // 0.75 gives 95.5.
                return s.isDark ? ContrastCurve{10, 10, 11, 12}.get(s.contrastLevel)
                                : ContrastCurve{96, 96, 96, 95}.get(s.contrastLevel);
            },
        .isBackground = true,
    };
    return color;
}

const DynamicColor &surfaceContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone =
            [](const DynamicScheme &s) {
                // The five containers keep their order at every level. From lowest to highest,
                // standard contrast gives 4, 10, 12, 17, 22 in a dark scheme and 100, 96, 94, 92,
                // 90 in a light one; keep it so when changing a curve.
                return s.isDark ? ContrastCurve{12, 12, 16, 20}.get(s.contrastLevel)
                                : ContrastCurve{94, 94, 92, 90}.get(s.contrastLevel);
            },
        .isBackground = true,
    };
    return color;
}

const DynamicColor &surfaceContainerHigh() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone =
            [](const DynamicScheme &s) {
                // At high contrast the tones are 25 and 85, halfway between those of
                // surfaceContainer and surfaceContainerHighest.
                return s.isDark ? ContrastCurve{17, 17, 21, 25}.get(s.contrastLevel)
                                : ContrastCurve{92, 92, 88, 85}.get(s.contrastLevel);
            },
        .isBackground = true,
    };
    return color;
}

const DynamicColor &surfaceContainerHighest() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone =
            [](const DynamicScheme &s) {
                // These tones must stay below surfaceBright in a dark scheme and above surfaceDim
                // in a light one, as highestSurface relies on it. At high contrast that is 30
                // under 34, and 80 over 75.
                return s.isDark ? ContrastCurve{22, 22, 26, 30}.get(s.contrastLevel)
                                : ContrastCurve{90, 90, 84, 80}.get(s.contrastLevel);
            },
        .isBackground = true,
    };
    return color;
}

// The last ratio, 21, is that of black on white and cannot be reached on these surfaces. At level
// 1 foregroundTone therefore settles on an extreme: white on tone 34 in a dark scheme, black on
// tone 75 in a light one.
const DynamicColor &onSurface() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 90.0 : 10.0; },
        .background = highestSurface,
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

// Has neither background nor curve, so the tones 30 and 90 hold at every contrast level.
const DynamicColor &surfaceVariant() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralVariantPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 30.0 : 90.0; },
        .isBackground = true,
    };
    return color;
}

const DynamicColor &onSurfaceVariant() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralVariantPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 80.0 : 30.0; },
        .background = highestSurface,
        .contrastCurve = {3.0, 4.5, 7.0, 11.0},
    };
    return color;
}

// Not marked isBackground although two roles use it as their background. The flag matters only in
// the last step of getTone, which a role without a background never reaches.
const DynamicColor &inverseSurface() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 90.0 : 20.0; },
    };
    return color;
}

// Tone 20 on 90 gives about 10:1 and 95 on 20 about 11.6:1. Both pass the 7 of standard contrast,
// but at level 0.5, which asks for 11, only the light scheme keeps its preferred tone.
const DynamicColor &inverseOnSurface() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 20.0 : 95.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & {
            return inverseSurface();
        },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

// Without isBackground the tone may stay between 50 and 59. The light scheme depends on that: 50
// on surfaceDim's 87 gives about 3.2:1, just over the 3 required.
const DynamicColor &outline() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralVariantPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 60.0 : 50.0; },
        .background = highestSurface,
        .contrastCurve = {1.5, 3.0, 4.5, 7.0},
    };
    return color;
}

// Any two tones have a ratio of at least 1, so at standard contrast the preferred 30 or 80 always
// stands. The curve takes effect above level 0.
const DynamicColor &outlineVariant() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralVariantPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 30.0 : 80.0; },
        .background = highestSurface,
        .contrastCurve = {1.0, 1.0, 3.0, 4.5},
    };
    return color;
}

// L* 0 is black whatever the hue, so the choice of palette does not show.
const DynamicColor &shadow() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone = [](const DynamicScheme &) { return 0.0; },
    };
    return color;
}

const DynamicColor &scrim() {
    static const DynamicColor color{
        .palette = &DynamicScheme::neutralPalette,
        .tone = [](const DynamicScheme &) { return 0.0; },
    };
    return color;
}

// Shares its tone rule with primary() but has no background or pair, so it stays at 80 or 40 when
// contrast moves primary away from them.
const DynamicColor &surfaceTint() {
    static const DynamicColor color{
        .palette = &DynamicScheme::primaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 80.0 : 40.0; },
        .isBackground = true,
    };
    return color;
}

// Marked isBackground because onPrimary is drawn on it. In a light scheme at standard contrast, 40
// on surfaceDim's 87 gives about 4.6:1, so the preferred tone narrowly survives the required 4.5.
const DynamicColor &primary() {
    static const DynamicColor color{
        .palette = &DynamicScheme::primaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 80.0 : 40.0; },
        .isBackground = true,
        .background = highestSurface,
        .contrastCurve = {3.0, 4.5, 7.0, 7.0},
        .toneDeltaPair =
            [] {
                // primaryContainer() states the same pair in the same order, and the two must
                // match: each role computes both tones and returns its own, so a differing delta
                // or polarity would break the distance between them. The container is the nearer
                // role, so primary is the one pushed away first.
                return ToneDeltaPair{primaryContainer(), primary(), 10.0, TonePolarity::Nearer,
                                     false};
            },
    };
    return color;
}

// White on tone 40 gives about 6.5:1, short of the 7 asked for at standard contrast.
// foregroundTone finds no tone that reaches 7 and returns 100 again, as black would give only
// about 3.3:1.
const DynamicColor &onPrimary() {
    static const DynamicColor color{
        .palette = &DynamicScheme::primaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 20.0 : 100.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & { return primary(); },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

// A ratio of 1 lets the container sit close to the surface at standard contrast. At level 1 in a
// light scheme, 90 gives only about 1.5:1 on surfaceDim's 75 where 4.5 is required, so the
// container turns dark, to a tone of about 31.
const DynamicColor &primaryContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::primaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 30.0 : 90.0; },
        .isBackground = true,
        .background = highestSurface,
        .contrastCurve = {1.0, 1.0, 3.0, 4.5},
        .toneDeltaPair =
            [] {
                return ToneDeltaPair{primaryContainer(), primary(), 10.0, TonePolarity::Nearer,
                                     false};
            },
    };
    return color;
}

// Must be measured against the container's resolved tone, not its preferred one. When high
// contrast turns the light scheme's container dark, this text changes from 30 to white.
const DynamicColor &onPrimaryContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::primaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 90.0 : 30.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & {
            return primaryContainer();
        },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

// Drawn on inverseSurface, so its tones are those of primary with the schemes swapped: 40 on 90
// gives about 5:1, and 80 on 20 about 7.7:1.
const DynamicColor &inversePrimary() {
    static const DynamicColor color{
        .palette = &DynamicScheme::primaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 40.0 : 80.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & {
            return inverseSurface();
        },
        .contrastCurve = {3.0, 4.5, 7.0, 7.0},
    };
    return color;
}

// Tone rule, curves and delta equal those of primary, so both resolve to the same tone in a given
// scheme and differ only through their palettes.
const DynamicColor &secondary() {
    static const DynamicColor color{
        .palette = &DynamicScheme::secondaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 80.0 : 40.0; },
        .isBackground = true,
        .background = highestSurface,
        .contrastCurve = {3.0, 4.5, 7.0, 7.0},
        .toneDeltaPair =
            [] {
                // A pair must include the role that declares it. getTone checks only whether the
                // role is the nearer one, so a role found in neither place would get the farther
                // role's tone.
                return ToneDeltaPair{secondaryContainer(), secondary(), 10.0, TonePolarity::Nearer,
                                     false};
            },
    };
    return color;
}

const DynamicColor &onSecondary() {
    static const DynamicColor color{
        .palette = &DynamicScheme::secondaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 20.0 : 100.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & { return secondary(); },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

const DynamicColor &secondaryContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::secondaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 30.0 : 90.0; },
        .isBackground = true,
        .background = highestSurface,
        .contrastCurve = {1.0, 1.0, 3.0, 4.5},
        .toneDeltaPair =
            [] {
                return ToneDeltaPair{secondaryContainer(), secondary(), 10.0, TonePolarity::Nearer,
                                     false};
            },
    };
    return color;
}

// Tones 30 and 90 give about 7.2:1 either way round, barely over the required 7, so a small change
// to the container's tone would move this text too.
const DynamicColor &onSecondaryContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::secondaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 90.0 : 30.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & {
            return secondaryContainer();
        },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

// In the tonal-spot scheme this accent stands apart by hue, 60 degrees from the seed; its tone
// matches that of primary and secondary.
const DynamicColor &tertiary() {
    static const DynamicColor color{
        .palette = &DynamicScheme::tertiaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 80.0 : 40.0; },
        .isBackground = true,
        .background = highestSurface,
        .contrastCurve = {3.0, 4.5, 7.0, 7.0},
        .toneDeltaPair =
            [] {
                return ToneDeltaPair{tertiaryContainer(), tertiary(), 10.0, TonePolarity::Nearer,
                                     false};
            },
    };
    return color;
}

const DynamicColor &onTertiary() {
    static const DynamicColor color{
        .palette = &DynamicScheme::tertiaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 20.0 : 100.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & { return tertiary(); },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

// As background, curve and pair match the other containers, all of them turn dark or light at the
// same contrast level.
const DynamicColor &tertiaryContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::tertiaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 30.0 : 90.0; },
        .isBackground = true,
        .background = highestSurface,
        .contrastCurve = {1.0, 1.0, 3.0, 4.5},
        .toneDeltaPair =
            [] {
                return ToneDeltaPair{tertiaryContainer(), tertiary(), 10.0, TonePolarity::Nearer,
                                     false};
            },
    };
    return color;
}

const DynamicColor &onTertiaryContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::tertiaryPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 90.0 : 30.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & {
            return tertiaryContainer();
        },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

// The same rules as the other accents, so error text and fills keep equal contrast, though the
// tonal-spot palette behind them does not depend on the seed.
const DynamicColor &error() {
    static const DynamicColor color{
        .palette = &DynamicScheme::errorPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 80.0 : 40.0; },
        .isBackground = true,
        .background = highestSurface,
        .contrastCurve = {3.0, 4.5, 7.0, 7.0},
        .toneDeltaPair =
            [] {
                return ToneDeltaPair{errorContainer(), error(), 10.0, TonePolarity::Nearer, false};
            },
    };
    return color;
}

const DynamicColor &onError() {
    static const DynamicColor color{
        .palette = &DynamicScheme::errorPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 20.0 : 100.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & { return error(); },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

const DynamicColor &errorContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::errorPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 30.0 : 90.0; },
        .isBackground = true,
        .background = highestSurface,
        .contrastCurve = {1.0, 1.0, 3.0, 4.5},
        .toneDeltaPair =
            [] {
                return ToneDeltaPair{errorContainer(), error(), 10.0, TonePolarity::Nearer, false};
            },
    };
    return color;
}

// Resolving this tone resolves the container, which in turn resolves its pair and the surface
// beneath.
const DynamicColor &onErrorContainer() {
    static const DynamicColor color{
        .palette = &DynamicScheme::errorPalette,
        .tone = [](const DynamicScheme &s) { return s.isDark ? 90.0 : 30.0; },
        .background = [](const DynamicScheme &) -> const DynamicColor & {
            return errorContainer();
        },
        .contrastCurve = {4.5, 7.0, 11.0, 21.0},
    };
    return color;
}

} // namespace Orvalin::Color::Roles
