import QtQuick
import QtQuick.Templates as T
import Orvalin

// A radio button with its label, the whole row clickable.
T.RadioButton {
    id: root

    padding: 8
    spacing: 12
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: Math.max(implicitContentHeight, implicitIndicatorHeight) + topPadding + bottomPadding
    hoverEnabled: true
    Accessible.name: text
    // What a click does: a radio button is only ever checked by it, never unchecked.
    Accessible.onPressAction: root.choose()
    Accessible.onToggleAction: root.choose()
    Keys.onPressed: event => keyClick.press(event)
    Keys.onReleased: event => keyClick.release(event)

    KeyClick {
        id: keyClick

        active: root.activeFocus && root.enabled
        onActivated: root.choose()
    }

    function choose() {
        if (!enabled)
            return;
        checked = true;
        clicked();
    }

    indicator: Rectangle {
        x: root.leftPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        width: 20
        height: 20
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: root.checked ? Theme.colors.primary : Theme.colors.onSurfaceVariant

        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            color: Theme.colors.primary
            visible: root.checked
        }

        StateLayer {
            anchors.fill: undefined
            anchors.centerIn: parent
            width: 40
            height: 40
            radius: 20
            tint: root.checked ? Theme.colors.primary : Theme.colors.onSurface
            hovered: root.hovered
            pressed: root.down
        }
        Item {
            anchors.centerIn: parent
            width: 40
            height: 40

            FocusRing {
                shown: root.visualFocus
                shapeRadius: 20
            }
        }
    }

    contentItem: StyledText {
        leftPadding: root.indicator.width + root.spacing
        text: root.text
        typeStyle: Theme.text.bodyLarge
        color: Theme.colors.onSurface
    }
}
