/*
 * Resolves a colour role to a tone and then to an sRGB value for one scheme. getArgb takes the
 * tone from getTone and reads it from the palette the role points to. getTone starts from the
 * role's tone rule and lets foregroundTone replace the result where contrast falls short.
 * Backgrounds are resolved by the same getTone, so a chain of backgrounds must end in a role that
 * has none. Nothing is cached between calls.
 */
#include "theme/color/dynamic_color.h"

#include "theme/color/contrast.h"

#include <algorithm>
#include <cmath>

namespace Orvalin::Color {

double ContrastCurve::get(double contrastLevel) const {
    if (contrastLevel <= -1.0)
        return low;
    if (contrastLevel < 0.0)
        return lerp(low, normal, contrastLevel + 1.0);
    // Each segment is rescaled to 0..1 before blending: with normal 4.5 and medium 7, level 0.25
    // gives 0.25 / 0.5 = 0.5 and so 5.75.
    if (contrastLevel < 0.5)
        return lerp(normal, medium, contrastLevel / 0.5);
    if (contrastLevel < 1.0)
        return lerp(medium, high, (contrastLevel - 0.5) / 0.5);
    return high;
}

bool DynamicColor::tonePrefersLightForeground(double tone) {
    // Rounding comes first, so 59.4 still counts as dark enough for light text while 59.5 does
    // not.
    return std::round(tone) < 60.0;
}

double DynamicColor::foregroundTone(double bgTone, double ratio) {
    // The Unsafe variants fall back to 100 and 0, so both candidates are real tones and can be
    // compared even when the ratio is out of reach.
    const double lighterTone = Contrast::lighterUnsafe(bgTone, ratio);
    const double darkerTone = Contrast::darkerUnsafe(bgTone, ratio);
    const double lighterRatio = Contrast::ratioOfTones(lighterTone, bgTone);
    const double darkerRatio = Contrast::ratioOfTones(darkerTone, bgTone);
    if (tonePrefersLightForeground(bgTone)) {
        // Light text on mid tones reads better, even at a slightly lower ratio.
        const bool negligibleDifference = std::abs(lighterRatio - darkerRatio) < 0.1
                                          && lighterRatio < ratio && darkerRatio < ratio;
        return lighterRatio >= ratio || lighterRatio >= darkerRatio || negligibleDifference
                   ? lighterTone
                   : darkerTone;
    }
    // The lighter tone wins here only if the darker one both misses the ratio and contrasts less.
    return darkerRatio >= ratio || darkerRatio >= lighterRatio ? darkerTone : lighterTone;
}

Argb DynamicColor::getArgb(const DynamicScheme &scheme) const {
    return (scheme.*palette).tone(getTone(scheme));
}

double DynamicColor::getTone(const DynamicScheme &scheme) const {
    const bool decreasingContrast = scheme.contrastLevel < 0;

    if (toneDeltaPair) {
        const ToneDeltaPair pair = toneDeltaPair();
        // Both roles are measured against this role's background, which is called unchecked: a
        // paired role needs a background, and partners need the same one to arrive at the same two
        // tones.
        const double bgTone = background(scheme).getTone(scheme);
        const bool aIsNearer = pair.polarity == TonePolarity::Nearer
                               || (pair.polarity == TonePolarity::Lighter && !scheme.isDark)
                               || (pair.polarity == TonePolarity::Darker && scheme.isDark);
        const DynamicColor &nearer = aIsNearer ? pair.roleA : pair.roleB;
        const DynamicColor &farther = aIsNearer ? pair.roleB : pair.roleA;
        // Identity is by address, so a copy of a role would be taken for the farther one.
        const bool amNearer = &nearer == this;
        const double expansionDir = scheme.isDark ? 1.0 : -1.0;
        const double delta = pair.delta;

        const double nContrast = nearer.contrastCurve.get(scheme.contrastLevel);
        const double fContrast = farther.contrastCurve.get(scheme.contrastLevel);
        const double nInitialTone = nearer.tone(scheme);
        double nTone = Contrast::ratioOfTones(bgTone, nInitialTone) >= nContrast
                           ? nInitialTone
                           : foregroundTone(bgTone, nContrast);
        const double fInitialTone = farther.tone(scheme);
        double fTone = Contrast::ratioOfTones(bgTone, fInitialTone) >= fContrast
                           ? fInitialTone
                           : foregroundTone(bgTone, fContrast);
        // Below standard contrast both tones are derived from the background even if the preferred
        // ones pass; otherwise the contrast would never drop.
        if (decreasingContrast) {
            nTone = foregroundTone(bgTone, nContrast);
            fTone = foregroundTone(bgTone, fContrast);
        }

        // Push the farther role out first; pull the nearer one in only if that is not enough.
        if ((fTone - nTone) * expansionDir < delta) {
            // In a dark scheme with delta 10, tones 75 and 80 become 75 and 85; 95 and 98 first
            // give 100, then pull the nearer tone to 90.
            fTone = std::clamp(nTone + delta * expansionDir, 0.0, 100.0);
            if ((fTone - nTone) * expansionDir < delta)
                nTone = std::clamp(fTone - delta * expansionDir, 0.0, 100.0);
        }

        // Tones 50..59 contrast poorly with both black and white: step out of that band.
        const auto leaveMidBand = [&] {
            if (expansionDir > 0) {
                nTone = 60.0;
                fTone = std::max(fTone, nTone + delta * expansionDir);
            } else {
                nTone = 49.0;
                fTone = std::min(fTone, nTone + delta * expansionDir);
            }
        };
        if (50.0 <= nTone && nTone < 60.0) {
            leaveMidBand();
        } else if (50.0 <= fTone && fTone < 60.0) {
            // Moving only the farther tone goes in the expansion direction, so it widens the gap.
            if (pair.stayTogether)
                leaveMidBand();
            else
                fTone = expansionDir > 0 ? 60.0 : 49.0;
        }
        return amNearer ? nTone : fTone;
    }

    double answer = tone(scheme);
    if (!background)
        return answer;

    const double bgTone = background(scheme).getTone(scheme);
    const double desiredRatio = contrastCurve.get(scheme.contrastLevel);
    if (Contrast::ratioOfTones(bgTone, answer) < desiredRatio || decreasingContrast)
        answer = foregroundTone(bgTone, desiredRatio);
    // This runs after the contrast step because that step can itself land in the band.
    if (isBackground && 50.0 <= answer && answer < 60.0)
        answer = Contrast::ratioOfTones(49.0, bgTone) >= desiredRatio ? 49.0 : 60.0;
    return answer;
}

} // namespace Orvalin::Color
