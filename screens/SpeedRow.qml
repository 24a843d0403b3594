pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Layouts
import Orvalin

// A speech speed: its label, a slider over the stops 0.5 to 2.0 and the value's text. The value
// text is as wide as the widest stop's text, so the slider's track keeps its length whatever the
// value and a drag never shifts the stops under the pointer. The slider and the value text are
// named after the row's objectName ("Slider" and "Label" added), for tests.
RowLayout {
    id: root

    required property string label
    required property real speed
    required property string speedText

    signal speedChosen(real speed)

    spacing: 12

    StyledText {
        text: root.label
        typeStyle: Theme.text.bodyLarge
        color: Theme.colors.onSurface
    }
    Slider {
        objectName: root.objectName + "Slider"
        Layout.fillWidth: true
        from: 0.5
        to: 2.0
        stepSize: 0.25
        label: root.label
        current: root.speed
        valueText: root.speedText
        onStopChosen: value => root.speedChosen(value)
    }
    StyledText {
        id: valueText

        // What the label shows at the slider's stops.
        readonly property var stopTexts: ["0.5x", "0.75x", "1.0x", "1.25x", "1.5x", "1.75x", "2.0x"]
        readonly property real widestStop: {
            let widest = 0;
            for (let i = 0; i < stopMeasures.count; ++i)
                widest = Math.max(widest, stopMeasures.itemAt(i).implicitWidth);
            return widest;
        }

        objectName: root.objectName + "Label"
        Layout.preferredWidth: Math.ceil(Math.max(widestStop, implicitWidth))
        horizontalAlignment: Text.AlignRight
        text: root.speedText
        typeStyle: Theme.text.bodyLarge
        weight: Font.DemiBold
        color: Theme.colors.onSurface

        // The stop texts set in this label's own style, never shown: only their widths count.
        Repeater {
            id: stopMeasures

            model: valueText.stopTexts

            StyledText {
                required property string modelData

                visible: false
                text: modelData
                typeStyle: valueText.typeStyle
                weight: valueText.weight
            }
        }
    }
}
