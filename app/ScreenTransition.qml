import QtQuick

// Material's shared-axis motion along x for the screen stack: a short slide with a fade. Plain
// property animations, so the stack settles whichever scene graph back end draws the window.
Transition {
    id: root

    property real fromX
    property real toX
    property real fromOpacity
    property real toOpacity

    NumberAnimation {
        property: "x"
        from: root.fromX
        to: root.toX
        duration: 250
        easing.type: Easing.OutCubic
    }
    NumberAnimation {
        property: "opacity"
        from: root.fromOpacity
        to: root.toOpacity
        duration: root.toOpacity > root.fromOpacity ? 200 : 100
        easing.type: Easing.OutCubic
    }
}
