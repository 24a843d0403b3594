import QtQuick
import Orvalin

// The card shape: rounded, filled, with a 1-unit border drawn inside the edge. A state layer
// shows hover and press when the card is clickable.
Rectangle {
    id: root

    property bool hovered: false
    property bool pressed: false

    radius: Theme.cardRadius
    color: Theme.cardFill
    border.width: Theme.cardBorderWidth
    border.color: Theme.cardBorder

    StateLayer {
        radius: root.radius
        tint: Theme.colors.onSurface
        hovered: root.hovered
        pressed: root.pressed
    }
}
