import QtQuick
import Orvalin

// A button's label row: an optional icon (or a spinner in its place) and the text.
Row {
    id: root

    property string text
    property string iconName
    property bool busy: false
    property color color

    spacing: 8

    Item {
        visible: root.busy || root.iconName !== ""
        width: 18
        height: 18
        anchors.verticalCenter: parent.verticalCenter

        Icon {
            visible: !root.busy
            name: root.iconName
            size: 18
            color: root.color
        }
        Spinner {
            visible: root.busy
            running: root.busy
            size: 18
            strokeWidth: 2
            color: root.color
        }
    }

    StyledText {
        typeStyle: Theme.text.labelLarge
        text: root.text
        color: root.color
        anchors.verticalCenter: parent.verticalCenter
    }
}
