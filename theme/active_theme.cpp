/*
 * Blends the light and dark themes into the colours shown at the current darkness. Setting the
 * darkness mixes the whole colour scheme once and stores it, while the component colours are mixed
 * from the two themes each time they are read. Both paths use the same linear mix, and one signal,
 * sent after the stored state is updated, tells bindings to read again.
 */
#include "theme/active_theme.h"

#include "theme/icon_font.h"

#include <QMetaProperty>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// Blends each channel, alpha included, in a straight line. At or beyond either end the original
// colour is returned untouched, so a finished animation shows the exact theme colour without
// rounding.
QColor mix(const QColor &from, const QColor &to, double amount) {
    if (amount <= 0.0)
        return from;
    if (amount >= 1.0)
        return to;
    const auto channel = [amount](float a, float b) {
        return a + (b - a) * float(amount);
    };
    return QColor::fromRgbF(channel(from.redF(), to.redF()), channel(from.greenF(), to.greenF()),
                            channel(from.blueF(), to.blueF()), channel(from.alphaF(), to.alphaF()));
}

// Material shows a raised surface by tinting it with the scheme's surface tint; elevation 1
// is a 5 % tint.
constexpr double elevationOneTint = 0.05;

ColorScheme mixSchemes(const ColorScheme &light, const ColorScheme &dark, double amount) {
    ColorScheme result;
    const QMetaObject &meta = ColorScheme::staticMetaObject;
    // Goes through the properties that ColorScheme itself declares, so a new role is blended
    // without a change here. A member that is not a property would keep its default value.
    for (int i = meta.propertyOffset(); i < meta.propertyCount(); ++i) {
        const QMetaProperty role = meta.property(i);
        role.writeOnGadget(&result, mix(role.readOnGadget(&light).value<QColor>(),
                                        role.readOnGadget(&dark).value<QColor>(), amount));
    }
    return result;
}

} // namespace

ActiveTheme::ActiveTheme(QObject *parent)
    : QObject(parent)
    , m_colors(m_light.colorScheme) {
}

void ActiveTheme::setDarkness(double darkness) {
    // Clamping comes before the comparison, so repeated values beyond an end, such as 1.2 and then
    // 1.5, count as no change and send no signal.
    darkness = std::clamp(darkness, 0.0, 1.0);
    if (darkness == m_darkness)
        return;
    m_darkness = darkness;
    // Mixed once per step of the theme animation, not on every read by a binding.
    m_colors = mixSchemes(m_light.colorScheme, m_dark.colorScheme, darkness);
    emit darknessChanged();
}

// The member pointer picks the same field from both themes, so each getter only has to name its
// field.
QColor ActiveTheme::mixed(QColor AppTheme::*member) const {
    return mix(m_light.*member, m_dark.*member, m_darkness);
}

QColor ActiveTheme::windowBackground() const {
    return mixed(&AppTheme::windowBackground);
}
QColor ActiveTheme::titleBarBackground() const {
    return mixed(&AppTheme::titleBarBackground);
}
QColor ActiveTheme::cardFill() const {
    return mixed(&AppTheme::cardFill);
}
QColor ActiveTheme::cardBorder() const {
    return mixed(&AppTheme::cardBorder);
}
QColor ActiveTheme::fieldFill() const {
    return mixed(&AppTheme::fieldFill);
}
QColor ActiveTheme::fieldBorder() const {
    return mixed(&AppTheme::fieldBorder);
}
QColor ActiveTheme::focusedFieldBorder() const {
    return mixed(&AppTheme::focusedFieldBorder);
}

QColor ActiveTheme::scrolledTitleBarBackground() const {
    // Both inputs already follow the current darkness, so the tint needs no light and dark
    // versions of its own.
    return mix(titleBarBackground(), m_colors.surfaceTint, elevationOneTint);
}

QString ActiveTheme::iconFamily() const {
    return iconFontFamily();
}

QString ActiveTheme::iconLigature(const QString &name) {
    const QLatin1StringView outlined("_outlined");
    // "settings_outlined" becomes "settings"; a name without the suffix is returned as it is.
    return name.endsWith(outlined) ? name.chopped(outlined.size()) : name;
}
