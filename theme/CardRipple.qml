import QtQuick
import Orvalin

// The pressed ripple of a clickable card, filling the card's shape: the content colour at
// Material's pressed-state strength.
Ripple {
    objectName: "ripple"
    anchors.fill: parent
    color: Qt.alpha(Theme.colors.onSurface, 0.10)
}
