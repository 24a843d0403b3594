import QtQuick
import QtQuick.Templates as T
import Orvalin

// A playback position slider: it follows `incomingValue` except while its handle is held, so the
// player's position events cannot pull the handle away from the user; `seekRequested` reports
// where the handle was let go.
T.Slider {
    id: root

    property real incomingValue: 0

    signal seekRequested(real value)

    hoverEnabled: true
    padding: 10
    implicitWidth: 200
    implicitHeight: 44
    Accessible.name: qsTr("Playback position")

    Binding on value {
        value: root.incomingValue
        when: !root.pressed
        restoreMode: Binding.RestoreNone
    }

    onPressedChanged: {
        if (!pressed)
            seekRequested(value);
    }

    background: SliderLook {
        control: root
    }
    handle: Item {}
}
