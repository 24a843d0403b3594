import QtQuick
import Orvalin

// A card that reacts to a click anywhere on it, with Material's hover layer and pressed ripple.
CardButton {
    id: root

    padding: 16
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)

    background: CardBackground {
        hovered: root.hovered
        pressed: root.rippling
        pressPoint: root.ripplePoint

        FocusRing {
            shown: root.visualFocus
            shapeRadius: Theme.cardRadius
        }
    }
}
