#pragma once

#include "theme/color_scheme.h"
#include "theme/text_theme.h"

// One of the application's two looks: the seed's Material 3 scheme in the theme's brightness,
// the per-theme surface, card and field colours, and the shared text theme and shapes.
struct AppTheme {
    bool dark = false;
    ColorScheme colorScheme;
    QColor windowBackground;
    QColor titleBarBackground;
    QColor cardFill;
    QColor cardBorder;
    QColor fieldFill;
    QColor fieldBorder;
    QColor focusedFieldBorder;
    const TextTheme *text = nullptr;

    static constexpr QRgb seed = 0xFF3B82F6;

    // Shapes, the same in both themes, in logical pixels.
    static constexpr int cardRadius = 16;
    static constexpr int cardBorderWidth = 1;
    static constexpr int buttonRadius = 12;
    // Small rounded squares: the effect cards and the feature cards' icon tiles.
    static constexpr int tileRadius = 14;
    static constexpr int buttonHorizontalPadding = 24;
    static constexpr int buttonVerticalPadding = 14;
    static constexpr int fieldRadius = 12;
    static constexpr int fieldHorizontalInset = 16;
    static constexpr int fieldVerticalInset = 14;
    static constexpr int fieldBorderWidth = 1;
    static constexpr int focusedFieldBorderWidth = 2;

    static AppTheme lightTheme();
    static AppTheme darkTheme();
    // Created on first use, in Inter when it is installed, and shared by both themes.
    static const TextTheme &textTheme();

    bool operator==(const AppTheme &) const = default;
};
