import QtQuick
import QtQuick.Templates as T
import Orvalin

// A slider over stops that shows its owner's value: it never keeps a position of its own.
// When dragging or a click on the track lands on a stop other than `current`, it reports that
// stop with `stopChosen`; the handle moves once the owner feeds the new value back.
T.Slider {
    id: root

    property real current: from
    property string valueText
    // What the slider sets, for screen readers; its value is read out as `valueText`.
    property string label
    // The range as screen readers look it up.
    readonly property real minimumValue: from
    readonly property real maximumValue: to
    // The stop asked for during this press, so that press, moves and release over one stop ask
    // only once.
    property real requested: NaN

    signal stopChosen(real value)

    value: current
    snapMode: T.Slider.SnapAlways
    live: true
    hoverEnabled: true
    padding: 10
    implicitWidth: 200
    implicitHeight: 44
    Accessible.name: label
    Accessible.description: valueText
    Accessible.onIncreaseAction: root.stepFromCurrent(1)
    Accessible.onDecreaseAction: root.stepFromCurrent(-1)

    function requestStop(position: real) {
        // Exactly a stop, free of the rounding of the handle's position.
        const chosen = stepSize > 0 ? from + Math.round((position - from) / stepSize) * stepSize
                                    : position;
        if (chosen !== current && chosen !== requested) {
            requested = chosen;
            stopChosen(chosen);
        }
    }

    function stepFromCurrent(steps: int) {
        if (!enabled)
            return;
        requested = NaN;
        requestStop(Math.min(Math.max(current + steps * stepSize, from), to));
    }

    onMoved: {
        const position = value;
        value = Qt.binding(() => root.current);
        requestStop(position);
    }
    onPressedChanged: requested = NaN

    background: SliderLook {
        control: root
        valueText: root.valueText
        stopCount: root.stepSize > 0 ? Math.round((root.to - root.from) / root.stepSize) + 1 : 0
    }
    handle: Item {}
}
