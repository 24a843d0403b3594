import QtQuick
import Orvalin

// The card shape: rounded, filled, with a 1-unit border drawn inside the edge. When the card is
// clickable, a state layer shows hover and a ripple spreads from the press point.
Rectangle {
    id: root

    property bool hovered: false
    property bool pressed: false
    // Where the press began, in the card's coordinates.
    property point pressPoint

    radius: Theme.cardRadius
    color: Theme.cardFill
    border.width: Theme.cardBorderWidth
    border.color: Theme.cardBorder

    StateLayer {
        radius: root.radius
        tint: Theme.colors.onSurface
        hovered: root.hovered
    }
    CardRipple {
        radius: root.radius
        pressed: root.pressed
        pressPoint: root.pressPoint
    }
}
