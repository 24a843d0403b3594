import QtQuick
import Orvalin

// Material's focus indicator: a 3-unit outline in the secondary colour, 2 units outside the
// shape it surrounds (its parent). Controls show it only for keyboard focus (`visualFocus`), so
// pointer users never see it.
Rectangle {
    id: root

    property bool shown: false
    // The corner radius of the surrounded shape; the ring's own follows it at its offset.
    property real shapeRadius: 0

    readonly property real offset: 2
    readonly property real thickness: 3

    objectName: "focusRing"
    anchors.fill: parent
    anchors.margins: -(offset + thickness)
    radius: shapeRadius > 0 ? shapeRadius + offset + thickness : 0
    color: "transparent"
    border.width: thickness
    border.color: Theme.colors.secondary
    visible: shown
}
