import QtQuick
import QtQuick.Templates as T
import Orvalin

// Material's icon button: a round touch target around one icon. `filled` gives the filled
// variant (primary container). `tooltip` shows on hover and names the button for screen readers.
T.AbstractButton {
    id: root

    property string iconName
    property real iconSize: 24
    property bool filled: false
    property color iconColor: !enabled ? Qt.alpha(Theme.colors.onSurface, 0.38)
                              : filled ? Theme.colors.onPrimary : Theme.colors.onSurfaceVariant
    property string tooltip

    implicitWidth: iconSize + 16
    implicitHeight: iconSize + 16
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: tooltip !== "" ? tooltip : iconName
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Keys.onPressed: event => keyClick.press(event)
    Keys.onReleased: event => keyClick.release(event)

    KeyClick {
        id: keyClick

        // Space too, instead of the template's own handling, which takes a repeat for a new press.
        keys: [Qt.Key_Space, Qt.Key_Return, Qt.Key_Enter]
        active: root.activeFocus && root.enabled
        onActivated: root.clicked()
    }

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: root.iconName
            size: root.iconSize
            color: root.iconColor
        }
    }

    background: Rectangle {
        radius: width / 2
        color: !root.filled ? "transparent"
               : root.enabled ? Theme.colors.primary : Qt.alpha(Theme.colors.onSurface, 0.12)

        StateLayer {
            radius: parent.radius
            tint: root.iconColor
            hovered: root.hovered
            pressed: root.down || keyClick.held
        }
        FocusRing {
            shown: root.visualFocus
            shapeRadius: parent.radius
        }
    }

    ToolTipBubble {
        text: root.tooltip
        visible: root.tooltip !== "" && root.hovered
    }
}
