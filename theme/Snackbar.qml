import QtQuick
import Orvalin

// Transient messages at the bottom of the window, one at a time for about four seconds each;
// messages raised meanwhile wait their turn.
Item {
    id: root

    property int displayMillis: 4000
    property var pending: []
    readonly property string currentText: bar.shownText

    function show(text: string) {
        pending = pending.concat([text]);
        if (!bar.showing)
            showNext();
    }

    function showNext() {
        if (pending.length === 0)
            return;
        bar.shownText = pending[0];
        pending = pending.slice(1);
        bar.showing = true;
        timer.restart();
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: bar.height + 24
    z: 100

    Timer {
        id: timer

        interval: root.displayMillis
        onTriggered: bar.showing = false
    }

    Rectangle {
        id: bar

        property string shownText
        property bool showing: false

        anchors.horizontalCenter: parent.horizontalCenter
        y: showing ? 12 : root.height
        width: Math.min(parent.width - 24, 600)
        height: Math.max(48, message.implicitHeight + 28)
        radius: 4
        color: Theme.colors.inverseSurface
        opacity: showing ? 1 : 0
        visible: opacity > 0
        Accessible.role: Accessible.AlertMessage
        Accessible.name: shownText

        Behavior on opacity { NumberAnimation { duration: 150 } }

        // Wait for the fade-out before the next message comes in.
        onVisibleChanged: if (!visible) root.showNext()

        StyledText {
            id: message

            objectName: "snackbarText"
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            text: bar.shownText
            typeStyle: Theme.text.bodyMedium
            color: Theme.colors.inverseOnSurface
            wrapMode: Text.Wrap
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
        }
    }
}
