#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QVariantMap>

// One named effect of the voice morph grid. The effect only decides which card is highlighted.
struct VoiceEffect {
    QString id;
    QString icon;
    QColor color;
    QString label;

    // The fields by name, as the grid's cards read them.
    QVariantMap toVariantMap() const;

    // The six effects in grid order.
    static QList<VoiceEffect> all();
};
