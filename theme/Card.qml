import QtQuick.Templates as T
import Orvalin

// A card: padded content on the theme's card shape.
T.Frame {
    id: root

    padding: 16
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            contentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding)

    background: CardBackground {}
}
