/*
 * Converts colours between packed ARGB, linear RGB, XYZ and L*. Conversions from ARGB unpack the
 * bytes, remove the sRGB curve and apply a matrix; those to ARGB run the other way and end in
 * rounding and clamping, so a colour outside sRGB comes back as a nearby one that fits. L* is tied
 * to Y alone, which lets a lightness be turned into a grey without the matrices.
 */
#include "theme/color/color_utils.h"

#include <algorithm>
#include <cmath>

namespace Orvalin::Color {

namespace {

// The middle row gives Y. Its weights add up to 1, so white, with 100 in each channel, has Y =
// 100.
constexpr Matrix3 srgbToXyz{{
    {0.41233895, 0.35762064, 0.18051042},
    {0.2126, 0.7152, 0.0722},
    {0.01932141, 0.11916382, 0.95034478},
}};

constexpr Matrix3 xyzToSrgb{{
    {3.2413774792388685, -1.5376652402851851, -0.49885366846268053},
    {-0.9691452513005321, 1.8758853451067872, 0.04156585616912061},
    {0.05562093689691305, -0.20395524564742123, 1.0571799111220335},
}};

// Below this ratio the L* curve is a straight line instead of a cube root. The two constants
// belong together: they make both pieces meet at the same value.
constexpr double labEpsilon = 216.0 / 24389.0;
constexpr double labKappa = 24389.0 / 27.0;

double labF(double t) {
    return t > labEpsilon ? std::cbrt(t) : (labKappa * t + 16.0) / 116.0;
}

double labInvF(double ft) {
    // The cube is compared, not ft itself, because the limit is given on the t side of labF.
    const double ft3 = ft * ft * ft;
    return ft3 > labEpsilon ? ft3 : (116.0 * ft - 16.0) / labKappa;
}

} // namespace

Argb argbFromRgb(int red, int green, int blue) {
    // Alpha is always opaque. Components are masked, not clamped, so 256 would wrap to 0; callers
    // must pass 0 to 255.
    return 0xFF000000u | (Argb(red & 255) << 16) | (Argb(green & 255) << 8) | Argb(blue & 255);
}

int redFromArgb(Argb argb) {
    return int((argb >> 16) & 255);
}
int greenFromArgb(Argb argb) {
    return int((argb >> 8) & 255);
}
int blueFromArgb(Argb argb) {
    return int(argb & 255);
}

double linearized(int rgbComponent) {
    const double normalized = rgbComponent / 255.0;
    // Dark components use the straight part of the sRGB curve: 10 / 255 = 0.039 falls below the
    // limit and gives about 0.30, while 11 / 255 = 0.043 takes the power branch.
    if (normalized <= 0.040449936)
        return normalized / 12.92 * 100.0;
    return std::pow((normalized + 0.055) / 1.055, 2.4) * 100.0;
}

int delinearized(double linearComponent) {
    const double normalized = linearComponent / 100.0;
    const double delinearized = normalized <= 0.0031308
                                    ? normalized * 12.92
                                    : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    // Linear values below 0 or above 100 can come out of the XYZ matrix; clamping keeps them from
    // wrapping in argbFromRgb.
    return std::clamp(int(std::round(delinearized * 255.0)), 0, 255);
}

Argb argbFromXyz(double x, double y, double z) {
    const Vec3 linear = matrixMultiply({x, y, z}, xyzToSrgb);
    return argbFromRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

Vec3 xyzFromArgb(Argb argb) {
    return matrixMultiply({linearized(redFromArgb(argb)), linearized(greenFromArgb(argb)),
                           linearized(blueFromArgb(argb))},
                          srgbToXyz);
}

Argb argbFromLinrgb(const Vec3 &linrgb) {
    return argbFromRgb(delinearized(linrgb[0]), delinearized(linrgb[1]), delinearized(linrgb[2]));
}

double yFromLstar(double lstar) {
    // L* 50 gives (66 / 116) cubed, about 0.184, so Y is about 18.4: middle lightness reflects far
    // less than half the light.
    return 100.0 * labInvF((lstar + 16.0) / 116.0);
}

double lstarFromY(double y) {
    return labF(y / 100.0) * 116.0 - 16.0;
}

double lstarFromArgb(Argb argb) {
    return lstarFromY(xyzFromArgb(argb)[1]);
}

Argb argbFromLstar(double lstar) {
    // Equal linear channels make a grey whose Y is that same value, so one component serves all
    // three. L* 50 gives 119.
    const int component = delinearized(yFromLstar(lstar));
    return argbFromRgb(component, component, component);
}

Vec3 matrixMultiply(const Vec3 &row, const Matrix3 &matrix) {
    Vec3 result{};
    for (std::size_t i = 0; i < 3; ++i)
        result[i] = row[0] * matrix[i][0] + row[1] * matrix[i][1] + row[2] * matrix[i][2];
    return result;
}

double sanitizeDegrees(double degrees) {
    // fmod keeps the sign of its input, so -30 stays -30 and needs a full turn added to become
    // 330; 725 becomes 5.
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

int signum(double value) {
    return value < 0 ? -1 : value == 0 ? 0 : 1;
}

double lerp(double start, double stop, double amount) {
    // The amount is not clamped, so values outside 0 to 1 extrapolate: from 10 to 20, 1.5 gives
    // 25.
    return (1.0 - amount) * start + amount * stop;
}

} // namespace Orvalin::Color
