/*
 * Converts an ARGB colour to CAM16 hue, chroma and lightness. The colour goes to XYZ, then to
 * three cone-like responses that are adapted to the standard viewing conditions and compressed.
 * Sums and differences of these responses give the hue angle and the lightness, and chroma comes
 * last because it depends on both.
 */
#include "theme/color/cam16.h"

#include "theme/color/viewing_conditions.h"

#include <cmath>
#include <numbers>

namespace Orvalin::Color {

namespace {
constexpr double pi = std::numbers::pi;
}

Cam16 Cam16::fromArgb(Argb argb) {
    const ViewingConditions &vc = ViewingConditions::standard();
    const Vec3 xyz = xyzFromArgb(argb);
    const double x = xyz[0], y = xyz[1], z = xyz[2];

    const double rC = 0.401288 * x + 0.650173 * y - 0.051461 * z;
    const double gC = -0.250268 * x + 1.204414 * y + 0.045854 * z;
    const double bC = -0.002079 * x + 0.048952 * y + 0.953127 * z;

    const double rD = vc.rgbD[0] * rC;
    const double gD = vc.rgbD[1] * gC;
    const double bD = vc.rgbD[2] * bC;

    // The absolute value is needed because a negative base with a fractional exponent gives NaN.
    // The sign is put back by signum just below.
    const double rAF = std::pow(vc.fl * std::abs(rD) / 100.0, 0.42);
    const double gAF = std::pow(vc.fl * std::abs(gD) / 100.0, 0.42);
    const double bAF = std::pow(vc.fl * std::abs(bD) / 100.0, 0.42);
    // The compression levels off: however large the input, the magnitude stays below 400.
    const double rA = signum(rD) * 400.0 * rAF / (rAF + 27.13);
    const double gA = signum(gD) * 400.0 * gAF / (gAF + 27.13);
    const double bA = signum(bD) * 400.0 * bAF / (bAF + 27.13);

    // The opponent axes: a runs from green to red and b from blue to yellow. Their angle is the
    // hue and their length feeds the chroma.
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;

    // atan2 gives -180 to 180 degrees, so negative angles are moved up by a full turn: -30 becomes
    // 330.
    const double atanDegrees = std::atan2(b, a) * 180.0 / pi;
    const double hue = atanDegrees < 0      ? atanDegrees + 360.0
                       : atanDegrees >= 360 ? atanDegrees - 360.0
                                            : atanDegrees;

    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);

    // Hues below 20.14 are counted as part of the next turn, so 10 is used as 370 in the
    // eccentricity formula.
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * pi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    // For black, a, b and u are all zero; the added 0.305 keeps the division defined and t becomes
    // 0.
    const double t = p1 * std::sqrt(a * a + b * b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    const double chroma = alpha * std::sqrt(j / 100.0);
    return {hue, chroma, j};
}

} // namespace Orvalin::Color
