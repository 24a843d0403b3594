/*
 * Draws the press wave from two animated factors, growth for the circle's radius and opacity for
 * its colour, which `paint` multiplies in. Pressing goes through `startWave`, releasing starts the
 * fade, and each animation step stores its factor and asks for a repaint. The press point must be
 * set before `pressed` turns true, since the centre is fixed at that moment.
 */
#include "theme/ripple.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {
// Material's timings: the wave spreads quickly and fades a little slower once released.
constexpr int growMillis = 300;
constexpr int fadeMillis = 200;
} // namespace

Ripple::Ripple(QQuickItem *parent)
    : QQuickPaintedItem(parent) {
    setAntialiasing(true);
    // Drawn only while a wave shows: a painted item with contents costs its texture, and the
    // first frame a texture shader, for every card, though nothing has been pressed.
    setFlag(ItemHasContents, false);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    m_grow.setDuration(growMillis);
    m_grow.setEasingCurve(QEasingCurve::OutCubic);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_growth = value.toReal();
        update();
    });
    m_fade.setStartValue(1.0);
    m_fade.setEndValue(0.0);
    m_fade.setDuration(fadeMillis);
    connect(&m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
        m_opacity = value.toReal();
        update();
        // The fade ends exactly on 0, so this runs once per completed fade; a new press stops the
        // fade before it gets here.
        if (m_opacity <= 0) {
            setFlag(ItemHasContents, false);
            emit waveChanged();
        }
    });
}

void Ripple::setColor(const QColor &color) {
    if (m_color == color)
        return;
    m_color = color;
    update();
    emit colorChanged();
}

void Ripple::setRadius(qreal radius) {
    if (qFuzzyCompare(m_radius, radius))
        return;
    m_radius = radius;
    update();
    emit radiusChanged();
}

void Ripple::setPressed(bool pressed) {
    if (m_pressed == pressed)
        return;
    m_pressed = pressed;
    // Growth is not stopped on release: let go after 100 ms, the circle still spreads while it
    // fades, and both end at 300 ms.
    if (pressed)
        startWave();
    else
        m_fade.start();
    emit pressedChanged();
}

void Ripple::setPressPoint(QPointF point) {
    if (m_pressPoint == point)
        return;
    m_pressPoint = point;
    emit pressPointChanged();
}

void Ripple::startWave() {
    // A fade still running would overwrite the full opacity set below and finally switch the
    // contents off under the new wave.
    m_fade.stop();
    setFlag(ItemHasContents, true);
    m_center = QPointF(std::clamp(m_pressPoint.x(), 0.0, width()),
                       std::clamp(m_pressPoint.y(), 0.0, height()));
    m_opacity = 1;
    m_growth = 0;
    m_grow.start();
    emit waveChanged();
}

// In a 100 by 40 item with the centre at (30, 10), the farthest corner is 70 across and 30 down,
// about 76.2 away.
qreal Ripple::reach() const {
    const qreal across = std::max(m_center.x(), width() - m_center.x());
    const qreal down = std::max(m_center.y(), height() - m_center.y());
    return std::hypot(across, down);
}

void Ripple::paint(QPainter *painter) {
    if (m_opacity <= 0 || !m_color.isValid())
        return;
    QPainterPath shape;
    shape.addRoundedRect(QRectF(0, 0, width(), height()), m_radius, m_radius);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setClipPath(shape);
    QColor fill = m_color;
    // Scales the colour's own alpha, so a translucent ripple stays translucent: 0.2 at half
    // opacity gives 0.1.
    fill.setAlphaF(fill.alphaF() * m_opacity);
    painter->setPen(Qt::NoPen);
    painter->setBrush(fill);
    const qreal radius = reach() * m_growth;
    painter->drawEllipse(m_center, radius, radius);
}
