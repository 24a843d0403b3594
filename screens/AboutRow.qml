import QtQuick
import Orvalin

// One row of the About card: an icon, a title and an optional subtitle; a link that can be
// clicked, or reached with Tab and pressed with Enter or Space, when it has an action.
Item {
    id: root

    property string iconName
    property string title
    property string subtitle
    property bool clickable: false

    signal clicked()

    implicitHeight: Math.max(56, texts.implicitHeight + 16)
    // A click does not focus the row, so its focus only ever comes from the keyboard.
    activeFocusOnTab: clickable
    Accessible.role: clickable ? Accessible.Link : Accessible.StaticText
    Accessible.name: title
    Accessible.description: subtitle
    Accessible.onPressAction: if (root.clickable) root.clicked()
    Keys.onPressed: event => keyClick.press(event)
    Keys.onReleased: event => keyClick.release(event)

    KeyClick {
        id: keyClick

        keys: [Qt.Key_Return, Qt.Key_Enter, Qt.Key_Space]
        active: root.activeFocus && root.clickable
        onActivated: root.clicked()
    }

    StateLayer {
        visible: root.clickable
        radius: 12
        hovered: tap.hovered
        pressed: tap.pressed
    }
    FocusRing {
        shown: root.activeFocus
        shapeRadius: 12
    }

    Icon {
        id: icon

        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        name: root.iconName
        color: Theme.colors.primary
    }

    Column {
        id: texts

        anchors.left: icon.right
        anchors.leftMargin: 16
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter

        StyledText {
            width: parent.width
            text: root.title
            typeStyle: Theme.text.bodyLarge
            color: Theme.colors.onSurface
        }
        StyledText {
            width: parent.width
            visible: root.subtitle !== ""
            text: root.subtitle
            typeStyle: Theme.text.bodyMedium
            color: Theme.colors.onSurfaceVariant
            elide: Text.ElideRight
        }
    }

    MouseArea {
        id: tap

        property bool hovered: containsMouse

        anchors.fill: parent
        enabled: root.clickable
        hoverEnabled: true
        cursorShape: root.clickable ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: root.clicked()
    }
}
