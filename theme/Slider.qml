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

    signal stopChosen(real value)

    // The stop asked for during this press, so that press, moves and release over one stop ask
    // only once.
    property real requested: NaN

    value: current
    snapMode: T.Slider.SnapAlways
    live: true
    hoverEnabled: true
    padding: 10
    implicitWidth: 200
    implicitHeight: 44
    Accessible.name: valueText

    onMoved: {
        // Exactly a stop, free of the rounding of the handle's position.
        const chosen = stepSize > 0 ? from + Math.round((value - from) / stepSize) * stepSize
                                    : value;
        value = Qt.binding(() => root.current);
        if (chosen !== current && chosen !== requested) {
            requested = chosen;
            stopChosen(chosen);
        }
    }
    onPressedChanged: requested = NaN

    background: SliderLook {
        control: root
        valueText: root.valueText
        stopCount: root.stepSize > 0 ? Math.round((root.to - root.from) / root.stepSize) + 1 : 0
    }
    handle: Item {}
}
