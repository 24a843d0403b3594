/*
 * Finds tones, meaning L* values, that reach a wanted contrast ratio against a given tone. Tones
 * are turned into luminance Y, the ratio formula is solved there, and the answer goes back to L*
 * with a small margin. The plain searches return -1 when no tone from 0 to 100 will do, and the
 * Unsafe variants replace that with white or black.
 */
#include "theme/color/contrast.h"

#include "theme/color/color_utils.h"

#include <algorithm>
#include <cmath>

namespace Orvalin::Color::Contrast {

namespace {

// The order of the arguments doesn't matter. Y values of 100 and 0 give 105 / 5 = 21, the highest
// ratio in this range.
double ratioOfYs(double y1, double y2) {
    const double lighter = std::max(y1, y2);
    const double darker = lighter == y2 ? y1 : y2;
    return (lighter + 5.0) / (darker + 5.0);
}

// The tone search works in Y, which rounds; a small allowance keeps borderline answers.
constexpr double contrastTolerance = 0.04;
// Added to or taken from the found tone, moving it a little further from the input tone.
constexpr double toneMargin = 0.4;

} // namespace

double ratioOfTones(double toneA, double toneB) {
    toneA = std::clamp(toneA, 0.0, 100.0);
    toneB = std::clamp(toneB, 0.0, 100.0);
    return ratioOfYs(yFromLstar(toneA), yFromLstar(toneB));
}

double lighter(double tone, double ratio) {
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double darkY = yFromLstar(tone);
    // The ratio formula solved for the lighter Y: against tone 0, a ratio of 4.5 needs 4.5 * 5 - 5
    // = 17.5, which is about tone 49.3 with the margin.
    const double lightY = ratio * (darkY + 5.0) - 5.0;
    const double realContrast = ratioOfYs(lightY, darkY);
    const double delta = std::abs(realContrast - ratio);
    if (realContrast < ratio && delta > contrastTolerance)
        return -1.0;
    const double result = lstarFromY(lightY) + toneMargin;
    // Tone 50 with ratio 7 would need a Y of about 159, beyond white, so it ends here with -1.
    if (result < 0.0 || result > 100.0)
        return -1.0;
    return result;
}

double darker(double tone, double ratio) {
    if (tone < 0.0 || tone > 100.0)
        return -1.0;
    const double lightY = yFromLstar(tone);
    // The same formula solved for the darker Y. It turns negative when even black is too light:
    // tone 50 with ratio 7 gives about -1.7, and the range check below rejects it.
    const double darkY = (lightY + 5.0) / ratio - 5.0;
    const double realContrast = ratioOfYs(lightY, darkY);
    const double delta = std::abs(realContrast - ratio);
    if (realContrast < ratio && delta > contrastTolerance)
        return -1.0;
    const double result = lstarFromY(darkY) - toneMargin;
    if (result < 0.0 || result > 100.0)
        return -1.0;
    return result;
}

double lighterUnsafe(double tone, double ratio) {
    const double safe = lighter(tone, ratio);
    // White is the fallback, so the wanted ratio may not be reached; callers that must know should
    // use lighter and test for -1.
    return safe < 0.0 ? 100.0 : safe;
}

double darkerUnsafe(double tone, double ratio) {
    const double safe = darker(tone, ratio);
    // Falls back to black in the same way, with the same loss of the ratio guarantee.
    return safe < 0.0 ? 0.0 : safe;
}

} // namespace Orvalin::Color::Contrast
