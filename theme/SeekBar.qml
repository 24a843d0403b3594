import QtQuick
import QtQuick.Templates as T
import Orvalin

// A playback position slider: it follows `incomingValue` except while its handle is held, so the
// player's position events cannot pull the handle away from the user; `moved` reports each move
// of the handle, by the pointer or a key.
T.Slider {
    id: root

    property real incomingValue: 0
    // How far an arrow key, or a screen reader's increase and decrease, moves the handle; the
    // pointer stays free of steps.
    property real keyStep: (to - from) / 10
    // The range as screen readers look it up.
    readonly property real minimumValue: from
    readonly property real maximumValue: to

    hoverEnabled: true
    padding: 10
    implicitWidth: 200
    implicitHeight: 44
    Accessible.name: qsTr("Playback position")
    Accessible.onIncreaseAction: root.stepBy(1)
    Accessible.onDecreaseAction: root.stepBy(-1)
    Keys.onRightPressed: root.stepBy(1)
    Keys.onLeftPressed: root.stepBy(-1)

    // One step, reported as a move of the handle.
    function stepBy(steps: int) {
        if (!enabled)
            return;
        value = Math.min(Math.max(value + steps * keyStep, from), to);
        moved();
    }

    Binding on value {
        value: root.incomingValue
        when: !root.pressed
        restoreMode: Binding.RestoreNone
    }

    background: SliderLook {
        control: root
    }
    handle: Item {}
}
