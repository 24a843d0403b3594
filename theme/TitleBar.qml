import QtQuick
import Orvalin

// The top bar of a screen. Small: 64 high with a centred title, an optional back arrow and
// actions at the right (the bar's children). Large: a tall bar whose big title collapses into
// the small one as `scrollTarget` scrolls; place the scrolled Flickable under the whole bar with
// `topMargin: bar.expandedHeight`. Without elevation at rest; tinted to elevation 1 while
// content is scrolled beneath it.
Rectangle {
    id: root

    property string title
    property bool showBack: false
    property bool backEnabled: true
    property bool large: false
    property Flickable scrollTarget
    default property alias actions: actionRow.data

    readonly property real collapsedHeight: 64
    readonly property real expandedHeight: large ? 152 : collapsedHeight
    readonly property real scrollOffset: scrollTarget ? scrollTarget.contentY + scrollTarget.topMargin
                                                      : 0
    readonly property real collapse: large ? Math.min(Math.max(scrollOffset, 0)
                                                      / (expandedHeight - collapsedHeight), 1)
                                           : 1
    readonly property bool scrolledUnder: scrollOffset > expandedHeight - collapsedHeight

    signal back()

    anchors.left: parent ? parent.left : undefined
    anchors.right: parent ? parent.right : undefined
    height: expandedHeight - collapse * (expandedHeight - collapsedHeight)
    z: 10
    color: scrolledUnder ? Theme.scrolledTitleBarBackground : Theme.titleBarBackground
    Accessible.role: Accessible.TitleBar
    Accessible.name: title

    // Swallows clicks so that they do not reach the content scrolled beneath.
    MouseArea {
        anchors.fill: parent
    }

    Item {
        id: toolbar

        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: root.collapsedHeight

        IconButton {
            objectName: "backButton"
            visible: root.showBack
            enabled: root.backEnabled
            anchors.left: parent.left
            anchors.leftMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            iconName: "arrow_back"
            iconColor: Theme.colors.onSurface
            tooltip: qsTr("Back")
            onClicked: root.back()
        }

        StyledText {
            anchors.centerIn: parent
            width: Math.min(implicitWidth, parent.width - 2 * Math.max(actionRow.width, 56) - 16)
            text: root.title
            typeStyle: Theme.text.titleLarge
            elide: Text.ElideRight
            opacity: root.large ? Math.max(0, (root.collapse - 0.6) / 0.4) : 1
        }

        Row {
            id: actionRow

            anchors.right: parent.right
            anchors.rightMargin: 4
            anchors.verticalCenter: parent.verticalCenter
            spacing: 0
        }
    }

    StyledText {
        visible: root.large
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 28
        width: Math.min(implicitWidth, parent.width - 32)
        text: root.title
        typeStyle: Theme.text.headlineMedium
        elide: Text.ElideRight
        opacity: 1 - Math.min(root.collapse / 0.6, 1)
    }
}
