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

    // Made on the first hover: most buttons are never hovered, and a tooltip made up front would
    // cost each one a popup and a text layout before the window's first frame. Shown by binding
    // only once made, so that its delay applies from the first hover on.
    Loader {
        id: tooltipLoader

        active: false
        sourceComponent: ToolTipBubble {}
        onLoaded: {
            const bubble = item as ToolTipBubble;
            // A popup made by a Loader has no item to show under until given one.
            bubble.parent = root;
            bubble.text = Qt.binding(() => root.tooltip);
            bubble.visible = Qt.binding(() => root.hovered);
        }
    }

    onHoveredChanged: {
        if (hovered && tooltip !== "")
            tooltipLoader.active = true;
    }
}
