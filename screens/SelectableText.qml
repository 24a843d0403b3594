import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Orvalin

// Read-only text in the large body style that the user can select and copy, with the keyboard's
// copy command or the right-click menu. Tab reaches it, so that the keyboard alone can select
// and copy it.
T.TextArea {
    id: root

    // The template leaves the size to a style; this is the size of the text itself.
    implicitWidth: contentWidth + leftPadding + rightPadding
    implicitHeight: contentHeight + topPadding + bottomPadding
    padding: 0
    activeFocusOnTab: true
    readOnly: true
    textFormat: TextEdit.PlainText
    selectByMouse: true
    selectByKeyboard: true
    persistentSelection: true
    wrapMode: TextEdit.Wrap
    horizontalAlignment: TextEdit.AlignLeft
    color: Theme.colors.onSurface
    selectionColor: Qt.alpha(Theme.colors.primary, 0.4)
    selectedTextColor: Theme.colors.onSurface
    font.family: Theme.text.bodyLarge.family
    font.pixelSize: Theme.text.bodyLarge.pixelSize
    font.weight: Theme.text.bodyLarge.weight
    font.letterSpacing: Theme.text.bodyLarge.letterSpacing
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    // Tab moves on: read-only text takes no tab character.
    Keys.onTabPressed: root.nextItemInFocusChain(true).forceActiveFocus(Qt.TabFocusReason)
    Keys.onBacktabPressed: root.nextItemInFocusChain(false).forceActiveFocus(Qt.BacktabFocusReason)

    FocusRing {
        shown: root.activeFocus
               && (root.focusReason === Qt.TabFocusReason
                   || root.focusReason === Qt.BacktabFocusReason
                   || root.focusReason === Qt.ShortcutFocusReason)
        shapeRadius: 4
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.RightButton
        cursorShape: Qt.IBeamCursor
        onClicked: mouse => menu.popup(mouse.x, mouse.y)
    }

    Menu {
        id: menu

        objectName: "selectionMenu"

        MenuItem {
            objectName: "copyMenuItem"
            text: "Copy"
            enabled: root.selectedText !== ""
            onTriggered: root.copy()
        }
        MenuItem {
            objectName: "selectAllMenuItem"
            text: "Select All"
            onTriggered: root.selectAll()
        }
    }
}
