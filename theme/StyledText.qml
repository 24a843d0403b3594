import QtQuick
import Orvalin

// Text in one style of the theme's type scale; its weight may be raised (e.g. to Font.DemiBold).
// Always plain text: what it shows often comes from a user, a file or a service.
Text {
    id: root

    property textStyle typeStyle: Theme.text.bodyMedium
    property int weight: typeStyle.weight

    color: Theme.colors.onSurface
    font.family: typeStyle.family
    font.pixelSize: typeStyle.pixelSize
    font.weight: root.weight
    font.letterSpacing: typeStyle.letterSpacing
    lineHeight: typeStyle.lineHeight
    lineHeightMode: Text.FixedHeight
    verticalAlignment: Text.AlignVCenter
    textFormat: Text.PlainText
}
