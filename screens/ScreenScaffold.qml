import QtQuick
import QtQuick.Controls.Basic
import Orvalin

// A pushed screen: a title bar with the back arrow over one vertically scrolling column whose
// children take its full width.
Item {
    id: root

    property string title
    readonly property alias flickable: flickable
    default property alias content: column.data

    // The moment the user leaves the screen (Back), before it has slid out of view.
    signal leaving()

    StackView.onDeactivating: leaving()

    TitleBar {
        id: bar

        title: root.title
        showBack: true
        scrollTarget: flickable
        onBack: AppRouter.back()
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
}
