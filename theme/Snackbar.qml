import QtQuick
import Orvalin

// Transient messages at the bottom of the window, one at a time for about four seconds each;
// messages raised meanwhile wait their turn. A message shows at most three lines; a longer one
// offers "Details", which asks for the whole text to be shown elsewhere. A message may carry one
// action, such as "Undo": only the latest offer can be taken, a new one ends those before it.
Item {
    id: root

    property int displayMillis: 4000
    property var pending: []
    readonly property string currentText: bar.shownText
    // Three lines never hold more than this many characters at the bar's widest; laying out only
    // these keeps a huge message from costing more than a short one.
    readonly property int shownCharacters: 400

    signal detailsRequested(text: string)
    signal actionTaken(offer: int)
    signal offerEnded(offer: int)

    function show(text: string) {
        enqueue({ text: text, actionText: "", offer: 0 });
    }

    function offer(text: string, actionText: string, number: int) {
        const earlier = pending.filter(message => message.offer !== 0);
        pending = pending.filter(message => message.offer === 0);
        earlier.forEach(message => root.offerEnded(message.offer));
        if (bar.showing && bar.offer !== 0)
            dismiss();
        enqueue({ text: text, actionText: actionText, offer: number });
    }

    // Taken off without a word: whoever offered it can no longer act on it.
    function withdraw(number: int) {
        pending = pending.filter(message => message.offer !== number);
        if (bar.showing && bar.offer === number) {
            bar.offer = 0;
            bar.showing = false;
        }
    }

    function enqueue(message: var) {
        pending = pending.concat([message]);
        if (!bar.showing && !bar.visible)
            showNext();
    }

    function showNext() {
        if (pending.length === 0)
            return;
        bar.shownText = pending[0].text;
        bar.actionText = pending[0].actionText;
        bar.offer = pending[0].offer;
        pending = pending.slice(1);
        bar.showing = true;
        timer.restart();
    }

    function dismiss() {
        if (bar.offer !== 0)
            root.offerEnded(bar.offer);
        bar.offer = 0;
        bar.showing = false;
    }

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    anchors.bottom: parent ? parent.bottom : undefined
    height: bar.height + 24
    z: 100

    Timer {
        id: timer

        interval: root.displayMillis
        // Not while the user is about to press one of its buttons.
        onTriggered: if (hover.hovered || detailsButton.activeFocus || actionButton.activeFocus) restart(); else root.dismiss()
    }

    Rectangle {
        id: bar

        property string shownText
        property string actionText
        property int offer: 0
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
            anchors.right: buttons.visibleChildren.length > 0 ? buttons.left : parent.right
            anchors.verticalCenter: parent.verticalCenter
            anchors.leftMargin: 16
            anchors.rightMargin: buttons.visibleChildren.length > 0 ? 4 : 16
            text: bar.shownText.substring(0, root.shownCharacters)
            typeStyle: Theme.text.bodyMedium
            color: Theme.colors.inverseOnSurface
            wrapMode: Text.Wrap
            maximumLineCount: 3
            elide: Text.ElideRight
            lineHeightMode: Text.ProportionalHeight
            lineHeight: 1.0
        }

        Row {
            id: buttons

            anchors.right: parent.right
            anchors.rightMargin: 8
            anchors.verticalCenter: parent.verticalCenter

            BaseButton {
                id: detailsButton

                objectName: "snackbarDetails"
                visible: bar.hasDetails
                text: "Details"
                contentColor: Theme.colors.inversePrimary
                fillColor: "transparent"
                onClicked: root.detailsRequested(bar.shownText)
            }
            BaseButton {
                id: actionButton

                objectName: "snackbarAction"
                visible: bar.actionText !== ""
                text: bar.actionText
                contentColor: Theme.colors.inversePrimary
                fillColor: "transparent"
                onClicked: {
                    const taken = bar.offer;
                    bar.offer = 0;
                    bar.showing = false;
                    root.actionTaken(taken);
                }
            }
        }
    }
}
