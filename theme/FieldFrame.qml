import QtQuick
import Orvalin

// The look of text and drop-down fields: filled and outlined with a rounded border that turns
// into a 2-unit focus border, and a label that rests inside the field and floats onto the top
// border when the field has focus or content.
Rectangle {
    id: root

    property string label
    property bool focused: false
    property bool floating: false
    property bool enabledField: true
    // Where the resting label sits: the first line of the field's content.
    property real restingLabelY: Theme.fieldVerticalInset
    property real restingLabelHeight: Theme.text.bodyLarge.lineHeight

    radius: Theme.fieldRadius
    color: Theme.fieldFill
    border.width: focused ? Theme.focusedFieldBorderWidth : Theme.fieldBorderWidth
    border.color: focused ? Theme.focusedFieldBorder : Theme.fieldBorder
    opacity: enabledField ? 1 : 0.6

    // The floated label covers the border line with the field's fill, leaving a gap in it.
    Rectangle {
        visible: root.floating && root.label !== ""
        x: floatingLabel.x - 4
        y: floatingLabel.y + floatingLabel.height / 2 - 1
        width: floatingLabel.width + 8
        height: 2 + Theme.focusedFieldBorderWidth
        color: root.color
    }

    StyledText {
        id: floatingLabel

        visible: root.label !== ""
        text: root.label
        x: Theme.fieldHorizontalInset
        y: root.floating ? -height / 2 : root.restingLabelY
        height: root.floating ? Theme.text.bodySmall.lineHeight : root.restingLabelHeight
        typeStyle: root.floating ? Theme.text.bodySmall : Theme.text.bodyLarge
        color: root.focused ? Theme.colors.primary : Theme.colors.onSurfaceVariant
        elide: Text.ElideRight
        width: Math.min(implicitWidth, root.width - 2 * Theme.fieldHorizontalInset)

        Behavior on y { NumberAnimation { duration: 150; easing.type: Easing.OutCubic } }
    }
}
