import QtQuick
import Orvalin

// Takes files dragged onto the screen and reports their URLs with `filesDropped`; a highlight
// over the whole screen shows where they can be let go while a drag with files is over it.
DropArea {
    id: root

    signal filesDropped(var urls)

    keys: ["text/uri-list"]
    onDropped: drop => {
        drop.accept(Qt.CopyAction);
        root.filesDropped(drop.urls);
    }

    Rectangle {
        objectName: "dropHighlight"
        anchors.fill: parent
        anchors.margins: 8
        visible: root.containsDrag
        radius: Theme.cardRadius
        color: Qt.alpha(Theme.colors.primaryContainer, 0.92)
        border.width: 2
        border.color: Theme.colors.primary

        Column {
            anchors.centerIn: parent
            spacing: 8

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "file_download"
                size: 48
                color: Theme.colors.onPrimaryContainer
            }
            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Drop an audio file here"
                typeStyle: Theme.text.titleMedium
                color: Theme.colors.onPrimaryContainer
            }
        }
    }
}
