/*
 * Builds the light and dark themes from one seed colour. Each theme takes its colour scheme from
 * the seed, then adds window, card and field colours: the light theme borrows its surfaces from
 * the scheme, while the dark theme uses fixed slate tones. Both point to one text theme, whose
 * typeface is chosen the first time either theme is built.
 */
#include "theme/app_theme.h"

#include <QFontDatabase>
#include <QLoggingCategory>

using namespace Qt::StringLiterals;

Q_LOGGING_CATEGORY(lcTheme, "orvalin.theme")

namespace {

// These values carry their alpha in the top byte, here fully opaque, which is why they are
// converted with fromRgba.
constexpr QRgb grey50 = 0xFFFAFAFA;
constexpr QRgb grey200 = 0xFFEEEEEE;
constexpr QRgb grey300 = 0xFFE0E0E0;
constexpr QRgb slate900 = 0xFF0F172A;
constexpr QRgb slate800 = 0xFF1E293B;
constexpr QRgb slate700 = 0xFF334155;

QString textFamily() {
    const QString inter = u"Inter"_s;
    if (QFontDatabase::families().contains(inter))
        return inter;
    // Without Inter the system's general font is used, so the text still has a valid family; the
    // warning names the one chosen.
    const QString fallback = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    qCWarning(lcTheme) << "The Inter typeface is not installed; using" << fallback;
    return fallback;
}

} // namespace

const TextTheme &AppTheme::textTheme() {
    // A function-local static is initialised once, so the address kept by the themes stays valid.
    // The font database needs a QGuiApplication, which must therefore exist before the first theme
    // is built.
    static const TextTheme theme = TextTheme::inFamily(textFamily());
    return theme;
}

AppTheme AppTheme::lightTheme() {
    const ColorScheme scheme = ColorScheme::tonalSpot(seed, false);
    return AppTheme{
        .dark = false,
        .colorScheme = scheme,
        .windowBackground = scheme.surface,
        .titleBarBackground = scheme.surface,
        .cardFill = scheme.surfaceContainerLow,
        .cardBorder = QColor::fromRgba(grey200),
        .fieldFill = QColor::fromRgba(grey50),
        .fieldBorder = QColor::fromRgba(grey300),
        .focusedFieldBorder = QColor::fromRgba(seed),
        .text = &textTheme(),
    };
}

AppTheme AppTheme::darkTheme() {
    // Title bar, card and field fills share one slate tone here, so cards and fields stand out
    // from the title bar colour only by their borders.
    return AppTheme{
        .dark = true,
        .colorScheme = ColorScheme::tonalSpot(seed, true),
        .windowBackground = QColor::fromRgba(slate900),
        .titleBarBackground = QColor::fromRgba(slate800),
        .cardFill = QColor::fromRgba(slate800),
        .cardBorder = QColor::fromRgba(slate700),
        .fieldFill = QColor::fromRgba(slate800),
        .fieldBorder = QColor::fromRgba(slate700),
        .focusedFieldBorder = QColor::fromRgba(seed),
        .text = &textTheme(),
    };
}
