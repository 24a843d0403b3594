#pragma once

#include "theme/color/dynamic_scheme.h"

namespace Orvalin::Color {

// Minimum contrast ratios of a colour against its background at reduced (-1), standard (0),
// medium (0.5) and high (1) contrast; levels between are interpolated.
struct ContrastCurve {
    double low;
    double normal;
    double medium;
    double high;

    double get(double contrastLevel) const;
};

enum class TonePolarity { Darker, Lighter, Nearer, Farther };

struct DynamicColor;

// Two roles whose tones must stay at least delta apart, e.g. a container and its accent colour.
struct ToneDeltaPair {
    const DynamicColor &roleA;
    const DynamicColor &roleB;
    double delta;
    TonePolarity polarity;
    bool stayTogether;
};

// A colour role: a palette and a preferred tone, adjusted at run time so that it keeps its
// contrast against its background and its distance from its paired role.
struct DynamicColor {
    using ToneRule = double (*)(const DynamicScheme &);
    using Background = const DynamicColor &(*)(const DynamicScheme &);
    using PairRule = ToneDeltaPair (*)();

    TonalPalette DynamicScheme::*palette;
    ToneRule tone;
    bool isBackground = false;
    Background background = nullptr;
    ContrastCurve contrastCurve{};
    PairRule toneDeltaPair = nullptr;

    double getTone(const DynamicScheme &scheme) const;
    Argb getArgb(const DynamicScheme &scheme) const;

    // The tone lighter or darker than bgTone that reaches the ratio, preferring the direction
    // that suits the background.
    static double foregroundTone(double bgTone, double ratio);
    static bool tonePrefersLightForeground(double tone);
};

} // namespace Orvalin::Color
