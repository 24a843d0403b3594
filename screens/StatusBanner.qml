import QtQuick
import Orvalin

// The home screen's service status card: an icon and two lines telling whether the STT and
// TTS services answered, and a refresh button that is always enabled.
Card {
    id: root

    required property bool sttOnline
    required property bool ttsOnline
    required property bool checking

    signal refreshClicked()

    readonly property bool allOnline: sttOnline && ttsOnline

    contentItem: Item {
        implicitHeight: Math.max(icon.height, texts.implicitHeight, refreshButton.implicitHeight)

        Icon {
            id: icon

            objectName: "statusIcon"
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            size: 32
            name: root.checking ? "cloud_sync" : root.allOnline ? "cloud_done" : "cloud_off"
            color: root.checking ? Theme.palette.amber
                   : root.allOnline ? Theme.palette.green : Theme.palette.red
        }

        Column {
            id: texts

            anchors.left: icon.right
            anchors.leftMargin: 16
            anchors.right: refreshButton.left
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2

            StyledText {
                width: parent.width
                text: "Service Status"
                typeStyle: Theme.text.titleSmall
                weight: Font.Bold
                elide: Text.ElideRight
            }
            StyledText {
                id: statusText

                objectName: "statusText"
                width: parent.width
                text: root.checking ? "Checking services…"
                      : "STT: " + (root.sttOnline ? "Online" : "Offline")
                        + "  •  TTS: " + (root.ttsOnline ? "Online" : "Offline")
                typeStyle: Theme.text.bodySmall
                wrapMode: Text.Wrap
                Accessible.role: Accessible.StatusBar
                Accessible.name: text
            }
        }

        Announcement {
            objectName: "statusAnnouncement"
            text: statusText.text
        }

        IconButton {
            id: refreshButton

            objectName: "refreshButton"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            iconName: "refresh"
            iconSize: 20
            tooltip: "Refresh"
            onClicked: root.refreshClicked()
        }
    }
}
