import QtQuick
import QtQuick.Templates as T
import Orvalin

// What every clickable card shares: hover, keyboard focus, activation by a click, Space, Return
// or Enter, and where its ripple starts: at the pointer's press, or at the centre for a key.
T.AbstractButton {
    id: root

    // Whether the ripple shows, and where it starts, in the card's coordinates.
    readonly property bool rippling: down || keyClick.held
    readonly property point ripplePoint: keyClick.held ? Qt.point(width / 2, height / 2)
                                                       : Qt.point(pressX, pressY)

    hoverEnabled: true
    focusPolicy: Qt.StrongFocus
    Accessible.role: Accessible.Button
    Accessible.onPressAction: if (root.enabled) root.clicked()
    Keys.onPressed: event => keyClick.press(event)
    Keys.onReleased: event => keyClick.release(event)

    KeyClick {
        id: keyClick

        // Space too, instead of the template's own handling, which takes a repeat for a new press.
        keys: [Qt.Key_Space, Qt.Key_Return, Qt.Key_Enter]
        active: root.activeFocus && root.enabled
        onActivated: root.clicked()
    }
}
