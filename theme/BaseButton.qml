import QtQuick
import QtQuick.Templates as T
import Orvalin

// What Material's filled and outlined buttons share: the rounded shape, padding, an optional
// leading icon (or a small spinner in its place while `busy`), hover, press and focus. A button
// sets its colours.
T.Button {
    id: root

    property string iconName
    property bool busy: false

    required property color contentColor
    required property color fillColor
    // The outline's colour; none where it is transparent.
    property color outlineColor: "transparent"

    leftPadding: Theme.buttonHorizontalPadding
    rightPadding: Theme.buttonHorizontalPadding
    topPadding: Theme.buttonVerticalPadding
    bottomPadding: Theme.buttonVerticalPadding
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
    Accessible.name: text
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

    contentItem: ButtonContent {
        text: root.text
        iconName: root.iconName
        busy: root.busy
        color: root.contentColor
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Theme.buttonRadius
        color: root.fillColor
        border.width: root.outlineColor.a > 0 ? 1 : 0
        border.color: root.outlineColor

        StateLayer {
            radius: parent.radius
            tint: root.contentColor
            hovered: root.hovered
            pressed: root.down || keyClick.held
        }
        FocusRing {
            shown: root.visualFocus
            shapeRadius: parent.radius
        }
    }
}
