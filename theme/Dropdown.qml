pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Templates as T
import Orvalin

// A drop-down field in the theme's field look: a floating label over the chosen text, and a
// menu of the model's texts. `activated(index)` reports a choice.
T.ComboBox {
    id: root

    property string label
    // Enter opened the menu and has not been let go yet.
    property bool openedByEnter: false

    leftPadding: Theme.fieldHorizontalInset
    rightPadding: Theme.fieldHorizontalInset + 24
    topPadding: Theme.fieldVerticalInset
    bottomPadding: Theme.fieldVerticalInset
    implicitWidth: 200
    implicitHeight: Math.max(implicitBackgroundHeight, implicitContentHeight + topPadding + bottomPadding)
    hoverEnabled: true
    Accessible.name: label
    Accessible.onPressAction: if (root.enabled) root.togglePopup()
    // Enter opens the menu as Space does; with the menu open it takes the highlighted entry.
    Keys.onReturnPressed: event => root.openOnEnter(event)
    Keys.onEnterPressed: event => root.openOnEnter(event)
    // The combo box closes its menu when Enter is let go: not the one Enter just opened.
    Keys.onReleased: event => {
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter;
        event.accepted = enter && root.openedByEnter;
        if (enter)
            root.openedByEnter = false;
    }

    function togglePopup() {
        if (popup.visible)
            popup.close();
        else
            popup.open();
    }

    function openOnEnter(event: KeyEvent) {
        event.accepted = !popup.visible;
        if (!event.accepted)
            return;
        root.openedByEnter = true;
        popup.open();
    }

    contentItem: StyledText {
        text: root.displayText
        typeStyle: Theme.text.bodyLarge
        color: Theme.colors.onSurface
        elide: Text.ElideRight
    }

    indicator: Icon {
        x: root.width - width - 12
        y: (root.height - height) / 2
        name: root.popup.visible ? "arrow_drop_up" : "arrow_drop_down"
        color: Theme.colors.onSurfaceVariant
    }

    background: FieldFrame {
        implicitHeight: Theme.text.bodyLarge.lineHeight + 2 * Theme.fieldVerticalInset
        label: root.label
        focused: root.activeFocus || root.popup.visible
        floating: true
        enabledField: root.enabled
    }

    delegate: T.ItemDelegate {
        id: item

        required property int index
        required property var modelData

        width: ListView.view ? ListView.view.width : implicitWidth
        implicitHeight: 48
        leftPadding: 16
        rightPadding: 16
        hoverEnabled: true
        highlighted: root.highlightedIndex === index
        text: modelData
        Accessible.name: modelData
        Accessible.onPressAction: item.clicked()

        contentItem: StyledText {
            text: item.text
            typeStyle: Theme.text.bodyLarge
            color: Theme.colors.onSurface
            elide: Text.ElideRight
        }

        background: Rectangle {
            color: root.currentIndex === item.index ? Theme.colors.secondaryContainer : "transparent"

            StateLayer {
                tint: Theme.colors.onSurface
                hovered: item.hovered || item.highlighted
                pressed: item.down
            }
        }
    }

    popup: T.Popup {
        y: root.height + 2
        width: root.width
        implicitHeight: Math.min(contentItem.implicitHeight + topPadding + bottomPadding, 320)
        topPadding: 8
        bottomPadding: 8

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: root.delegateModel
            currentIndex: root.highlightedIndex
            boundsBehavior: Flickable.StopAtBounds
        }

        background: Rectangle {
            radius: 4
            color: Theme.colors.surfaceContainer
            border.width: 1
            border.color: Theme.colors.outlineVariant
        }
    }
}
