import QtQuick

// Activation of a control by a key, as Space activates a button: once, when a press the control
// saw comes up for good. A key whose release never comes (an on-screen keyboard, a remote
// desktop or an automation tool can leave one so) is repeated by the system as long as it is
// thought held, as a release and a press at the same instant, and Qt does not always mark those
// as repeats. So a release acts only when no press of the same key follows it at once.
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

    // A repeat's press follows its release within a millisecond or two; a person's next press
    // comes far later than this.
    readonly property Timer releasing: Timer {
        property int key

        interval: 30
        onTriggered: if (root.active) root.activated()
    }

    function takes(event: KeyEvent): bool {
        return keys.includes(event.key) && (event.modifiers & modifiers) === modifiers;
    }

    // For Keys.onPressed: takes the press of one of the keys; a repeat neither acts nor arms.
    function press(event: KeyEvent) {
        event.accepted = takes(event);
        if (!event.accepted)
            return;
        if (releasing.running && releasing.key === event.key) {
            // The release just before was a repeat's: the key is still down.
            releasing.stop();
            held = true;
        } else if (active && !event.isAutoRepeat) {
            held = true;
        }
    }

    // For Keys.onReleased: acts when the key the control saw go down comes up.
    function release(event: KeyEvent) {
        event.accepted = held && keys.includes(event.key);
        if (!event.accepted || event.isAutoRepeat)
            return;
        held = false;
        releasing.key = event.key;
        releasing.restart();
    }

    onActiveChanged: if (!active) {
        held = false;
        releasing.stop();
    }
}
