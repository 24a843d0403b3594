import QtQuick
import Orvalin

// Material's filled button: rounded, primary fill, an optional leading icon, or a small spinner
// in the icon's place while `busy`.
BaseButton {
    contentColor: enabled ? Theme.colors.onPrimary : Qt.alpha(Theme.colors.onSurface, 0.38)
    fillColor: enabled ? Theme.colors.primary : Qt.alpha(Theme.colors.onSurface, 0.12)
}
