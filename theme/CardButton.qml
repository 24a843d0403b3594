import QtQuick
import QtQuick.Templates as T
import Orvalin

// What every clickable card shares: hover, keyboard focus, activation by a click, Space, Return
// or Enter, and where its ripple starts: at the pointer's press, or at the centre for a key.
T.AbstractButton {
    id: root

    // Return or Enter held down on the focused card.
    property bool keyHeld: false
    // Whether the ripple shows, and where it starts, in the card's coordinates.
    readonly property bool rippling: down || keyHeld
    readonly property point ripplePoint: keyHeld ? Qt.point(width / 2, height / 2)
                                                 : Qt.point(pressX, pressY)

    function activateByKey(event) {
        if (event.isAutoRepeat)
            return
        keyHeld = true
        clicked()
    }

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Keys.onReturnPressed: event => root.activateByKey(event)
    Keys.onEnterPressed: event => root.activateByKey(event)
    Keys.onReleased: event => {
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter)
            root.keyHeld = false
    }
    // A click that opens another screen moves the focus before the key comes up.
    onActiveFocusChanged: if (!activeFocus) keyHeld = false
}
