import QtQuick
import Orvalin

// The button that starts a recording, or stops the running one.
FilledButton {
    id: root

    required property bool recording
    required property string recordText
    required property string stopText

    objectName: "recordButton"
    iconName: recording ? "stop" : "mic"
    text: recording ? stopText : recordText
}
