import QtQuick
import Orvalin

// The play/pause and stop buttons under a played result.
Row {
    id: root

    required property bool playing

    signal playPauseClicked()
    signal stopClicked()

    spacing: 16

    IconButton {
        objectName: "playPauseButton"
        filled: true
        iconName: root.playing ? "pause" : "play_arrow"
        tooltip: root.playing ? "Pause" : "Play"
        onClicked: root.playPauseClicked()
    }
    IconButton {
        objectName: "stopButton"
        iconName: "stop"
        tooltip: "Stop"
        onClicked: root.stopClicked()
    }
}
