import QtQuick
import Orvalin

// A Material icon by name, drawn from the installed icon font's ligatures.
Text {
    id: root

    property string name
    property real size: 24

    color: Theme.colors.onSurface
    text: Theme.iconLigature(name)
    font.family: Theme.iconFamily
    font.pixelSize: size
    width: size
    height: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.ignored: true
}
