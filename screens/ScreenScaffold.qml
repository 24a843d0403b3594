import QtQuick
import QtQuick.Controls.Basic
import Orvalin

// A pushed screen: a title bar with the back arrow over one vertically scrolling column whose
// children take its full width.
Item {
    id: root

    property string title
    // False while the screen has to stay, e.g. while a dialog it opened waits for an answer.
    property bool canGoBack: true
    // Whether files dragged onto the screen are taken; they arrive with `filesDropped`.
    property bool acceptsDrops: false
    readonly property alias flickable: flickable
    default property alias content: column.data

    signal filesDropped(var urls)
    // The moment the user leaves the screen (Back), before it has slid out of view.
    signal leaving()

    StackView.onDeactivating: leaving()

    function goBack() {
        if (root.canGoBack)
            AppRouter.back();
    }

    TitleBar {
        id: bar

        title: root.title
        showBack: true
        backEnabled: root.canGoBack
        scrollTarget: flickable
        onBack: root.goBack()
    }

    // The keyboard's way back; an open menu or drop-down takes Escape first.
    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        // Once per press, however long the key stays down.
        autoRepeat: false
        enabled: root.StackView.status === StackView.Active
        onActivated: root.goBack()
    }

    Flickable {
        id: flickable

        objectName: "screenContent"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentHeight: column.implicitHeight + 40
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: column

            x: 16
            y: 8
            width: flickable.width - 32
            spacing: 16
        }
    }

    KeepFocusInView {
        flickable: flickable
    }

    FileDropArea {
        objectName: "dropArea"
        anchors.fill: parent
        z: 20
        enabled: root.acceptsDrops
        onFilesDropped: urls => root.filesDropped(urls)
    }
}
