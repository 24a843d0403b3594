import QtQuick
import QtQuick.Templates as T
import Orvalin

// A moment in a recording shown as a small text button; pressing it (pointer, Enter, Return or
// Space) plays from there. `accessibleName` says so to screen readers.
T.AbstractButton {
    id: root

    property string accessibleName

    implicitWidth: label.implicitWidth + 12
    implicitHeight: label.implicitHeight + 8
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.name: accessibleName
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

    contentItem: StyledText {
        id: label

        text: root.text
        typeStyle: Theme.text.labelLarge
        color: Theme.colors.primary
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        radius: 6
        color: "transparent"

        StateLayer {
            radius: parent.radius
            tint: Theme.colors.primary
            hovered: root.hovered
            pressed: root.down || keyClick.held
        }
        FocusRing {
            shown: root.visualFocus
            shapeRadius: parent.radius
        }
    }
}
