pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvalin

// The Material slider's track, stops and handle for a slider `control`, with a value bubble
// above the handle while it is held.
Item {
    id: root

    required property T.Slider control
    property string valueText
    property int stopCount: 0

    readonly property real handleX: control.leftPadding + control.visualPosition * trackWidth
    readonly property real trackWidth: control.availableWidth
    readonly property real centreY: control.topPadding + control.availableHeight / 2

    Rectangle {
        x: root.control.leftPadding
        y: root.centreY - height / 2
        width: root.trackWidth
        height: 4
        radius: 2
        color: Theme.colors.surfaceContainerHighest
    }
    Rectangle {
        x: root.control.leftPadding
        y: root.centreY - height / 2
        width: root.handleX - root.control.leftPadding
        height: 4
        radius: 2
        color: root.control.enabled ? Theme.colors.primary : Qt.alpha(Theme.colors.onSurface, 0.38)
    }
    Repeater {
        model: root.stopCount
        delegate: Rectangle {
            required property int index
            readonly property real at: root.control.leftPadding
                                       + index / (root.stopCount - 1) * root.trackWidth
            x: at - width / 2
            y: root.centreY - height / 2
            width: 4
            height: 4
            radius: 2
            color: at <= root.handleX ? Theme.colors.onPrimary : Theme.colors.onSurfaceVariant
            opacity: 0.6
        }
    }
    Rectangle {
        id: handle

        x: root.handleX - width / 2
        y: root.centreY - height / 2
        width: 20
        height: 20
        radius: 10
        color: root.control.enabled ? Theme.colors.primary : Theme.colors.onSurface

        StateLayer {
            anchors.fill: undefined
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            tint: Theme.colors.primary
            hovered: root.control.hovered
            pressed: root.control.pressed
        }
        FocusRing {
            shown: root.control.visualFocus
            shapeRadius: parent.radius
        }
    }
    Rectangle {
        visible: root.control.pressed && root.valueText !== ""
        x: root.handleX - width / 2
        y: handle.y - height - 8
        width: Math.max(28, bubbleText.implicitWidth + 16)
        height: 28
        radius: height / 2
        color: Theme.colors.primary

        StyledText {
            id: bubbleText

            anchors.centerIn: parent
            text: root.valueText
            typeStyle: Theme.text.labelMedium
            color: Theme.colors.onPrimary
        }
    }
}
