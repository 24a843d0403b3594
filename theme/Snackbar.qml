import QtQuick
import Orvalin

// Transient messages at the bottom of the window, one at a time for about four seconds each;
// messages raised meanwhile wait their turn. A message shows at most three lines; a longer one
// offers "Details", which asks for the whole text to be shown elsewhere.
Item {
    id: root

    property int displayMillis: 4000
    property var pending: []
    readonly property string currentText: bar.shownText
    // Three lines never hold more than this many characters at the bar's widest; laying out only
    // these keeps a huge message from costing more than a short one.
    readonly property int shownCharacters: 400

    signal detailsRequested(text: string)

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
        // Not while the user is about to ask for the details.
        onTriggered: if (hover.hovered || detailsButton.activeFocus) restart(); else bar.showing = false
    }

    Rectangle {
        id: bar

        property string shownText
        property bool showing: false

        anchors.horizontalCenter: parent.horizontalCenter
        y: showing ? 12 : root.height
        width: Math.min(parent.width - 24, 600)
        height: Math.max(48, message.implicitHeight + 28)
        readonly property bool hasDetails: message.truncated
                                           || shownText.length > root.shownCharacters
        radius: 4
        color: Theme.colors.inverseSurface
        opacity: showing ? 1 : 0
        visible: opacity > 0
        Accessible.role: Accessible.AlertMessage
        Accessible.name: shownText

        Behavior on opacity { NumberAnimation { duration: 150 } }

        // Wait for the fade-out before the next message comes in.
        onVisibleChanged: if (!visible) root.showNext()

        HoverHandler {
            id: hover
        }

        StyledText {
            id: message

            objectName: "snackbarText"
            anchors.left: parent.left
            anchors.right: detailsButton.visible ? detailsButton.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: detailsButton.visible ? 4 : 16
            text: bar.shownText.substring(0, root.shownCharacters)
            typeStyle: Theme.text.bodyMedium
            color: Theme.colors.inverseOnSurface
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
        }

        BaseButton {
            id: detailsButton

            objectName: "snackbarDetails"
            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter
            visible: bar.hasDetails
            text: "Details"
            contentColor: Theme.colors.inversePrimary
            fillColor: "transparent"
            onClicked: root.detailsRequested(bar.shownText)
        }
    }
}
