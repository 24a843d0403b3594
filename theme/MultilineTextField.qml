import QtQuick
import QtQuick.Templates as T
import Orvalin

// A multi-line text field in the theme's field look: it shows a fixed number of lines and
// scrolls its text beyond them.
FieldFrame {
    id: root

    property alias text: area.text
    property alias textArea: area
    property string hint
    property int lines: 5
    // The field's name for screen readers: its label, or the heading that labels it.
    property string accessibleName: label

    // Ctrl+Enter: the field's text is done.
    signal submitted()

    implicitWidth: 200
    implicitHeight: lines * Theme.text.bodyLarge.lineHeight + 2 * Theme.fieldVerticalInset
    focused: area.activeFocus
    floating: area.activeFocus || area.length > 0 || area.preeditText.length > 0
    enabledField: enabled
    Accessible.name: label

    Flickable {
        id: flickable

        anchors.fill: parent
        anchors.leftMargin: Theme.fieldHorizontalInset
        anchors.rightMargin: Theme.fieldHorizontalInset
        anchors.topMargin: Theme.fieldVerticalInset
        anchors.bottomMargin: Theme.fieldVerticalInset
        clip: true
        contentWidth: width
        contentHeight: area.implicitHeight
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds

        T.TextArea.flickable: T.TextArea {
            id: area

            padding: 0
            wrapMode: TextEdit.Wrap
            color: Theme.colors.onSurface
            selectionColor: Qt.alpha(Theme.colors.primary, 0.35)
            selectedTextColor: Theme.colors.onSurface
            font.family: Theme.text.bodyLarge.family
            font.pixelSize: Theme.text.bodyLarge.pixelSize
            font.letterSpacing: Theme.text.bodyLarge.letterSpacing
            selectByMouse: true
            enabled: root.enabled
            Accessible.name: root.accessibleName
            Accessible.description: root.hint
            // Tab moves on instead of typing a tab character into the text.
            Keys.onTabPressed: area.nextItemInFocusChain(true)
                               .forceActiveFocus(Qt.TabFocusReason)
            Keys.onBacktabPressed: area.nextItemInFocusChain(false)
                                   .forceActiveFocus(Qt.BacktabFocusReason)
            // Control with Return or Enter submits; without Control they start a new line.
            Keys.onPressed: event => submitKey.press(event)
            Keys.onReleased: event => submitKey.release(event)

            KeyClick {
                id: submitKey

                modifiers: Qt.ControlModifier
                active: area.activeFocus && area.enabled
                onActivated: root.submitted()
            }

            StyledText {
                width: parent.width
                // Without a label the hint is the only clue to the field's purpose: always shown.
                visible: (area.activeFocus || root.label === "") && area.length === 0
                         && area.preeditText.length === 0
                text: root.hint
                typeStyle: Theme.text.bodyLarge
                color: Theme.colors.onSurfaceVariant
                wrapMode: Text.Wrap
            }
        }
    }

    // Clicking anywhere in the frame puts the cursor in the text.
    TapHandler {
        onTapped: area.forceActiveFocus()
    }
}
