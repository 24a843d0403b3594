/*
 * Bundles nine fixed colours into one QML value type, so that a screen can use a shade by name
 * without repeating its hex value. The properties are constant and have no change signal, so a
 * binding to one is not re-evaluated if the member is altered.
 */
#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The primary (500) shades of the Material Design colour palette that screens name directly.
struct MaterialPalette {
    Q_GADGET
    QML_VALUE_TYPE(materialPalette)
    Q_PROPERTY(QColor red MEMBER red CONSTANT)
    Q_PROPERTY(QColor purple MEMBER purple CONSTANT)
    Q_PROPERTY(QColor indigo MEMBER indigo CONSTANT)
    Q_PROPERTY(QColor blue MEMBER blue CONSTANT)
    Q_PROPERTY(QColor teal MEMBER teal CONSTANT)
    Q_PROPERTY(QColor green MEMBER green CONSTANT)
    Q_PROPERTY(QColor amber MEMBER amber CONSTANT)
    Q_PROPERTY(QColor orange MEMBER orange CONSTANT)
    Q_PROPERTY(QColor grey MEMBER grey CONSTANT)

public:
    // Written as 0xAARRGGBB, though `fromRgb` ignores the leading FF and makes every colour
    // opaque.
    QColor red = QColor::fromRgb(0xFFF44336);
    QColor purple = QColor::fromRgb(0xFF9C27B0);
    QColor indigo = QColor::fromRgb(0xFF3F51B5);
    QColor blue = QColor::fromRgb(0xFF2196F3);
    QColor teal = QColor::fromRgb(0xFF009688);
    QColor green = QColor::fromRgb(0xFF4CAF50);
    QColor amber = QColor::fromRgb(0xFFFFC107);
    QColor orange = QColor::fromRgb(0xFFFF9800);
    QColor grey = QColor::fromRgb(0xFF9E9E9E);
};
