import QtQuick
import QtQuick.Templates as T
import Orvalin

// A one-line text field in the theme's field look, with a floating label and a hint shown while
// the field is empty and focused (always, when it has no label).
T.TextField {
    id: root

    property string label
    property string hint

    leftPadding: Theme.fieldHorizontalInset
    rightPadding: Theme.fieldHorizontalInset
    topPadding: Theme.fieldVerticalInset
    bottomPadding: Theme.fieldVerticalInset
    implicitWidth: 200
    implicitHeight: Math.max(implicitBackgroundHeight, contentHeight + topPadding + bottomPadding)

    color: Theme.colors.onSurface
    selectionColor: Qt.alpha(Theme.colors.primary, 0.35)
    selectedTextColor: Theme.colors.onSurface
    font.family: Theme.text.bodyLarge.family
    font.pixelSize: Theme.text.bodyLarge.pixelSize
    font.letterSpacing: Theme.text.bodyLarge.letterSpacing
    verticalAlignment: TextInput.AlignVCenter
    selectByMouse: true
    Accessible.name: label

    StyledText {
        x: root.leftPadding
        y: root.topPadding
        width: root.width - root.leftPadding - root.rightPadding
        height: root.height - root.topPadding - root.bottomPadding
        // Without a label the hint is the only clue to the field's purpose: always shown.
        visible: (root.activeFocus || root.label === "") && root.length === 0
                 && root.preeditText.length === 0
        text: root.hint
        typeStyle: Theme.text.bodyLarge
        color: Theme.colors.onSurfaceVariant
        elide: Text.ElideRight
    }

    background: FieldFrame {
        implicitHeight: Theme.text.bodyLarge.lineHeight + 2 * Theme.fieldVerticalInset
        label: root.label
        focused: root.activeFocus
        floating: root.activeFocus || root.length > 0 || root.preeditText.length > 0
        enabledField: root.enabled
        restingLabelY: (height - restingLabelHeight) / 2
    }
}
