import QtQuick
import Orvalin

// Material's outlined button: the filled button's shape with a 1-unit outline and primary text.
BaseButton {
    contentColor: enabled ? Theme.colors.primary : Qt.alpha(Theme.colors.onSurface, 0.38)
    fillColor: "transparent"
    outlineColor: enabled ? Theme.colors.outline : Qt.alpha(Theme.colors.onSurface, 0.12)
}
