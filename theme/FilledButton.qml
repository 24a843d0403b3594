import QtQuick
import QtQuick.Templates as T
import Orvalin

// Material's filled button: rounded, primary fill, an optional leading icon, or a small spinner
// in the icon's place while `busy`.
T.Button {
    id: root

    property string iconName
    property bool busy: false

    readonly property color contentColor: enabled ? Theme.colors.onPrimary
                                                  : Qt.alpha(Theme.colors.onSurface, 0.38)

    leftPadding: Theme.buttonHorizontalPadding
    rightPadding: Theme.buttonHorizontalPadding
    topPadding: Theme.buttonVerticalPadding
    bottomPadding: Theme.buttonVerticalPadding
    implicitWidth: Math.max(implicitBackgroundWidth, implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
    Accessible.name: text
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Keys.onReturnPressed: root.clicked()
    Keys.onEnterPressed: root.clicked()

    contentItem: ButtonContent {
        text: root.text
        iconName: root.iconName
        busy: root.busy
        color: root.contentColor
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 40
        radius: Theme.buttonRadius
        color: root.enabled ? Theme.colors.primary : Qt.alpha(Theme.colors.onSurface, 0.12)

        StateLayer {
            radius: parent.radius
            tint: root.contentColor
            hovered: root.hovered
            pressed: root.down
        }
        FocusRing {
            shown: root.visualFocus
            shapeRadius: parent.radius
        }
    }
}
