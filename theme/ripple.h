#pragma once

#include <QColor>
#include <QPointF>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

// Material's pressed ripple for a clickable shape: a circle of `color` that grows from the point
// where the press began until it covers the whole shape, clipped to the shape's rounded corners,
// and fades away once the press ends.
class Ripple : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    // The corner radius of the shape the ripple is clipped to.
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    Q_PROPERTY(bool pressed READ isPressed WRITE setPressed NOTIFY pressedChanged)
    // Where the press began, in this item's coordinates; read when `pressed` turns true.
    Q_PROPERTY(QPointF pressPoint READ pressPoint WRITE setPressPoint NOTIFY pressPointChanged)
    // The centre of the ripple now shown (or last shown).
    Q_PROPERTY(QPointF center READ center NOTIFY waveChanged)
    // Whether a ripple is drawn at the moment.
    Q_PROPERTY(bool visibleWave READ hasVisibleWave NOTIFY waveChanged)

public:
    explicit Ripple(QQuickItem *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    bool isPressed() const { return m_pressed; }
    void setPressed(bool pressed);
    QPointF pressPoint() const { return m_pressPoint; }
    void setPressPoint(QPointF point);
    QPointF center() const { return m_center; }
    bool hasVisibleWave() const { return m_opacity > 0; }

    void paint(QPainter *painter) override;

signals:
    void colorChanged();
    void radiusChanged();
    void pressedChanged();
    void pressPointChanged();
    void waveChanged();

private:
    void startWave();
    // The distance from the centre to the shape's farthest corner: the radius that covers it.
    qreal reach() const;

    QColor m_color;
    qreal m_radius = 0;
    bool m_pressed = false;
    QPointF m_pressPoint;
    QPointF m_center;
    qreal m_growth = 0;
    qreal m_opacity = 0;
    QVariantAnimation m_grow;
    QVariantAnimation m_fade;
};
