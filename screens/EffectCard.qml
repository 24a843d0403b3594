import QtQuick
import Orvalin

// One square cell of the effect grid: the effect's icon over its name, highlighted in the
// effect's colour while selected. It draws its own shape instead of the theme's card outline.
CardButton {
    id: root

    required property string iconName
    required property string label
    required property color color
    property bool selected: false

    Accessible.name: label
    Accessible.checked: selected

    contentItem: Item {
        Column {
            anchors.centerIn: parent
            spacing: 6

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: root.iconName
                size: 28
                color: root.color
            }
            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: root.label
                typeStyle: Theme.text.bodySmall
                weight: Font.DemiBold
            }
        }
    }

    background: Rectangle {
        objectName: "effectCardShape"
        radius: Theme.tileRadius
        color: root.selected ? Qt.alpha(root.color, 0.15) : Theme.cardFill
        border.width: root.selected ? 2 : 0
        border.color: root.color

        StateLayer {
            radius: parent.radius
            tint: Theme.colors.onSurface
            hovered: root.hovered
        }
        CardRipple {
            radius: parent.radius
            pressed: root.rippling
            pressPoint: root.ripplePoint
        }
        FocusRing {
            shown: root.visualFocus
            shapeRadius: parent.radius
        }
    }
}
