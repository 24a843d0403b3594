import QtQuick
import QtQuick.Templates as T
import Orvalin

// A card that reacts to a click anywhere on it, with Material's hover layer and pressed ripple.
T.AbstractButton {
    id: root

    padding: 16
    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    background: CardBackground {
        hovered: root.hovered
        pressed: root.down
        pressPoint: Qt.point(root.pressX, root.pressY)

        FocusRing {
            shown: root.visualFocus
            shapeRadius: Theme.cardRadius
        }
    }
}
