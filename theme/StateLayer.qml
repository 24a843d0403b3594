import QtQuick
import Orvalin

// Material's interaction overlay: the content colour at 8 % while hovered, 10 % while pressed.
Rectangle {
    id: root

    property color tint: Theme.colors.onSurface
    property bool hovered: false
    property bool pressed: false

    anchors.fill: parent
    color: tint
    opacity: pressed ? 0.10 : hovered ? 0.08 : 0
    Behavior on opacity { NumberAnimation { duration: 100 } }
}
