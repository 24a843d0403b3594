import QtQuick
import QtQuick.Layouts
import Orvalin

// The speed shown after a speed slider in a row layout. It is as wide as the widest stop's text,
// so the slider's track keeps its length whatever the value and a drag never shifts the stops
// under the pointer.
StyledText {
    id: root

    // What the label shows at the slider's stops (0.5 to 2.0 in steps of 0.25).
    property var stopTexts: ["0.5x", "0.75x", "1.0x", "1.25x", "1.5x", "1.75x", "2.0x"]
    readonly property real widestStop: {
        let widest = 0;
        for (let i = 0; i < stopMeasures.count; ++i)
            widest = Math.max(widest, stopMeasures.itemAt(i).implicitWidth);
        return widest;
    }

    Layout.preferredWidth: Math.ceil(Math.max(widestStop, implicitWidth))
    horizontalAlignment: Text.AlignRight
    typeStyle: Theme.text.bodyLarge
    weight: 600
    color: Theme.colors.onSurface

    // The stop texts set in this label's own style, never shown: only their widths count.
    Repeater {
        id: stopMeasures

        model: root.stopTexts

        StyledText {
            required property string modelData

            visible: false
            text: modelData
            typeStyle: root.typeStyle
            weight: root.weight
        }
    }
}
