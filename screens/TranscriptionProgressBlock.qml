import QtQuick
import QtQuick.Controls.Basic
import Orvalin

// What shows while a transcription runs: a bar while there is a share to show (the upload, then
// the service's progress through the audio), else a spinner; the progress line, the time left
// and the button that cancels it all.
Column {
    id: root

    required property SttScreen controller

    spacing: 12

    Spinner {
        objectName: "progressSpinner"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: !root.controller.progressDeterminate
        running: root.visible && visible
    }
    ProgressBar {
        id: bar

        objectName: "progressBar"
        width: parent.width
        visible: root.controller.progressDeterminate
        from: 0
        to: 1
        value: root.controller.progressFraction
        Accessible.name: root.controller.progressText

        background: Rectangle {
            implicitHeight: 4
            radius: 2
            color: Theme.colors.surfaceContainerHighest
        }
        contentItem: Item {
            implicitHeight: 4

            Rectangle {
                width: bar.visualPosition * parent.width
                height: parent.height
                radius: 2
                color: Theme.colors.primary
            }
        }
    }
    StyledText {
        objectName: "progressText"
        anchors.horizontalCenter: parent.horizontalCenter
        text: root.controller.progressText
        typeStyle: Theme.text.bodyMedium
        color: Theme.colors.onSurfaceVariant
    }
    StyledText {
        objectName: "timeLeftText"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: text !== ""
        text: root.controller.timeLeftText
        typeStyle: Theme.text.bodySmall
        color: Theme.colors.onSurfaceVariant
    }
    Announcement {
        objectName: "progressAnnouncement"
        // The stage, not every step: a screen reader reading each percent would never stop.
        text: root.visible ? root.controller.progressText.replace(/ [0-9:]+.*$/, "") : ""
    }
    OutlinedButton {
        objectName: "cancelButton"
        anchors.horizontalCenter: parent.horizontalCenter
        text: "Cancel"
        onClicked: root.controller.cancelTranscription()
    }
}
