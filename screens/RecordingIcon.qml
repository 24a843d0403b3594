import QtQuick
import Orvalin

// The large icon over a record button: a red microphone while recording, the screen's own icon
// otherwise.
Icon {
    required property bool recording
    required property string idleName
    required property color idleColor

    name: recording ? "mic" : idleName
    color: recording ? Theme.palette.red : idleColor
}
