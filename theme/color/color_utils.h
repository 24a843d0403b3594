#pragma once

#include <array>
#include <cstdint>

// sRGB, linear RGB, XYZ and L* conversions that the perceptual colour code is built on.
// Linear RGB and XYZ components are on a 0..100 scale; colours are 32-bit ARGB.
namespace Orvalin::Color {

using Argb = std::uint32_t;
using Vec3 = std::array<double, 3>;
using Matrix3 = std::array<Vec3, 3>;

inline constexpr Vec3 whitePointD65{95.047, 100.0, 108.883};

Argb argbFromRgb(int red, int green, int blue);
int redFromArgb(Argb argb);
int greenFromArgb(Argb argb);
int blueFromArgb(Argb argb);

// An 8-bit sRGB component to its linear value (0..100), and back (rounded, clamped to 0..255).
double linearized(int rgbComponent);
int delinearized(double linearComponent);

Argb argbFromXyz(double x, double y, double z);
Vec3 xyzFromArgb(Argb argb);
Argb argbFromLinrgb(const Vec3 &linrgb);

// L* (perceptual lightness, 0..100) and relative luminance Y (0..100).
double yFromLstar(double lstar);
double lstarFromY(double y);
double lstarFromArgb(Argb argb);
Argb argbFromLstar(double lstar);

Vec3 matrixMultiply(const Vec3 &row, const Matrix3 &matrix);

double sanitizeDegrees(double degrees);
int signum(double value);
double lerp(double start, double stop, double amount);

} // namespace Orvalin::Color
