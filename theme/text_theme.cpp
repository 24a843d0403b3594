/*
 * Builds the fifteen styles of the scale from one table and turns a single style into a `QFont`.
 * Only the family varies between scales; sizes, weights and spacing are fixed here.
 */
#include "theme/text_theme.h"

// `QFont` has no line height, so text using this font must take `lineHeight` from the style
// separately.
QFont TextStyle::font() const {
    QFont font(family);
    font.setPixelSize(pixelSize);
    font.setWeight(QFont::Weight(weight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return font;
}

TextTheme TextTheme::inFamily(const QString &family) {
    // Takes line height before tracking, whereas `TextStyle` declares letter spacing first; the
    // return swaps them, and both being doubles, a mix-up would still compile.
    const auto style = [&family](int size, int weight, double lineHeight, double tracking) {
        return TextStyle{family, size, weight, tracking, lineHeight};
    };
    constexpr int regular = QFont::Normal;
    constexpr int medium = QFont::Medium;
    return TextTheme{
        .displayLarge = style(57, regular, 64, -0.25),
        .displayMedium = style(45, regular, 52, 0),
        .displaySmall = style(36, regular, 44, 0),
        .headlineLarge = style(32, regular, 40, 0),
        .headlineMedium = style(28, regular, 36, 0),
        .headlineSmall = style(24, regular, 32, 0),
        .titleLarge = style(22, regular, 28, 0),
        .titleMedium = style(16, medium, 24, 0.15),
        .titleSmall = style(14, medium, 20, 0.1),
        .bodyLarge = style(16, regular, 24, 0.5),
        .bodyMedium = style(14, regular, 20, 0.25),
        .bodySmall = style(12, regular, 16, 0.4),
        .labelLarge = style(14, medium, 20, 0.1),
        .labelMedium = style(12, medium, 16, 0.5),
        .labelSmall = style(11, medium, 16, 0.5),
    };
}
