/*
 * Describes text styles as plain values that QML can read, copy and compare. A `TextTheme` holds
 * fifteen `TextStyle` members, normally filled together by `inFamily`, and each style derives its
 * `QFont` on request. Both types must remain aggregates, because `inFamily` initialises them with
 * braces; adding a constructor would break that.
 */
#pragma once

#include <QFont>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// One style of the type scale. Colour is not part of it: text takes its colour from the scheme.
struct TextStyle {
    // The macro leaves the access private, hence the `public:` ahead of the members, which brace
    // initialisation also needs.
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QString family MEMBER family)
    Q_PROPERTY(int pixelSize MEMBER pixelSize)
    Q_PROPERTY(int weight MEMBER weight)
    Q_PROPERTY(double letterSpacing MEMBER letterSpacing)
    Q_PROPERTY(double lineHeight MEMBER lineHeight)
    Q_PROPERTY(QFont font READ font)

public:
    QString family;
    // The defaults equal body medium in size, weight and line height, but with no letter spacing
    // and no family.
    int pixelSize = 14;
    int weight = QFont::Normal;
    double letterSpacing = 0; // absolute, in logical pixels
    double lineHeight = 20;   // in logical pixels

    // Built anew on each read, so it cannot fall out of step with the members.
    QFont font() const;
    bool operator==(const TextStyle &) const = default;
};

// The Material 3 type scale in one typeface.
struct TextTheme {
    Q_GADGET
    QML_VALUE_TYPE(textTheme)
    Q_PROPERTY(TextStyle displayLarge MEMBER displayLarge)
    Q_PROPERTY(TextStyle displayMedium MEMBER displayMedium)
    Q_PROPERTY(TextStyle displaySmall MEMBER displaySmall)
    Q_PROPERTY(TextStyle headlineLarge MEMBER headlineLarge)
    Q_PROPERTY(TextStyle headlineMedium MEMBER headlineMedium)
    Q_PROPERTY(TextStyle headlineSmall MEMBER headlineSmall)
    Q_PROPERTY(TextStyle titleLarge MEMBER titleLarge)
    Q_PROPERTY(TextStyle titleMedium MEMBER titleMedium)
    Q_PROPERTY(TextStyle titleSmall MEMBER titleSmall)
    Q_PROPERTY(TextStyle bodyLarge MEMBER bodyLarge)
    Q_PROPERTY(TextStyle bodyMedium MEMBER bodyMedium)
    Q_PROPERTY(TextStyle bodySmall MEMBER bodySmall)
    Q_PROPERTY(TextStyle labelLarge MEMBER labelLarge)
    Q_PROPERTY(TextStyle labelMedium MEMBER labelMedium)
    Q_PROPERTY(TextStyle labelSmall MEMBER labelSmall)

public:
    // Keep this order the same as in `inFamily`: designated initialisers must follow the
    // declaration order.
    TextStyle displayLarge;
    TextStyle displayMedium;
    TextStyle displaySmall;
    TextStyle headlineLarge;
    TextStyle headlineMedium;
    TextStyle headlineSmall;
    TextStyle titleLarge;
    TextStyle titleMedium;
    TextStyle titleSmall;
    TextStyle bodyLarge;
    TextStyle bodyMedium;
    TextStyle bodySmall;
    TextStyle labelLarge;
    TextStyle labelMedium;
    TextStyle labelSmall;

    // The type scale in the given family.
    static TextTheme inFamily(const QString &family);
    // Compares style by style, family included, so the same scale in two typefaces is unequal.
    bool operator==(const TextTheme &) const = default;
};
