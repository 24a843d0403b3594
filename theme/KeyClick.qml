import QtQml

// Activation of a control by a key, as Space activates a button: once, when a press the control
// saw comes up. A key whose release never comes (an on-screen keyboard, a remote desktop or an
// automation tool can leave one so) repeats its press for as long as it is thought held, and
// every repeat would otherwise act again.
QtObject {
    id: root

    // The keys that activate, and the modifiers that must be held when one goes down.
    property var keys: [Qt.Key_Return, Qt.Key_Enter]
    property int modifiers: Qt.NoModifier
    // Whether the control takes keys now: focused and enabled. A press from before is forgotten.
    property bool active: true
    // One of the keys went down on the control and has not come up.
    property bool held: false

    signal activated()

    function takes(event: KeyEvent): bool {
        return keys.includes(event.key) && (event.modifiers & modifiers) === modifiers;
    }

    // For Keys.onPressed: takes the press of one of the keys; a repeat neither acts nor arms.
    function press(event: KeyEvent) {
        event.accepted = takes(event);
        if (event.accepted && active && !event.isAutoRepeat)
            held = true;
    }

    // For Keys.onReleased: acts when the key the control saw go down comes up.
    function release(event: KeyEvent) {
        event.accepted = held && keys.includes(event.key);
        if (!event.accepted || event.isAutoRepeat)
            return;
        held = false;
        if (active)
            activated();
    }

    onActiveChanged: if (!active) held = false
}
