import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvalin

// The whole text of a message too long for the message bar, selectable and scrollable, with a
// button that copies all of it.
T.Popup {
    id: root

    property string text

    function show(text: string) {
        root.text = text;
        open();
    }

    objectName: "messageDetails"
    parent: T.Overlay.overlay
    modal: true
    focus: true
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 48 : 560, 560)
    height: Math.min(parent ? parent.height - 96 : 480, 480)
    padding: 24
    closePolicy: T.Popup.CloseOnEscape | T.Popup.CloseOnPressOutside

    background: Rectangle {
        radius: 28
        color: Theme.colors.surfaceContainerHigh
    }

    T.Overlay.modal: Rectangle {
        color: Qt.alpha(Theme.colors.scrim, 0.32)
    }

    contentItem: Column {
        spacing: 16
        Accessible.role: Accessible.Dialog
        Accessible.name: "Details"

        StyledText {
            text: "Details"
            typeStyle: Theme.text.headlineSmall
            color: Theme.colors.onSurface
        }
        ScrollView {
            width: parent.width
            height: parent.height - y - actions.height - parent.spacing
            clip: true

            SelectableText {
                id: details

                objectName: "messageDetailsText"
                width: root.availableWidth
                text: root.text
            }
        }
        Row {
            id: actions

            anchors.right: parent.right
            spacing: 8

            OutlinedButton {
                objectName: "messageDetailsCopy"
                text: "Copy"
                onClicked: {
                    details.selectAll();
                    details.copy();
                    details.deselect();
                }
            }
            FilledButton {
                objectName: "messageDetailsClose"
                text: "Close"
                onClicked: root.close()
            }
        }
    }
}
