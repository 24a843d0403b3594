import QtQuick
import Orvalin

// A card that presents one working screen and opens it when clicked anywhere on it.
Item {
    id: root

    required property string iconName
    required property string title
    required property string subtitle
    required property color color

    // The focusable card itself, for giving the focus back to it.
    readonly property alias button: card

    signal clicked()

    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight

    ClickableCard {
        id: card

        anchors.fill: parent
        onClicked: root.clicked()
        Accessible.name: root.title

        contentItem: Item {
            implicitHeight: Math.max(tile.height, texts.implicitHeight)

            Rectangle {
                id: tile

                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: 52
                height: 52
                radius: Theme.tileRadius
                color: Qt.alpha(root.color, 0.1)

                Icon {
                    anchors.centerIn: parent
                    name: root.iconName
                    size: 28
                    color: root.color
                }
            }

            Column {
                id: texts

                anchors.left: tile.right
                anchors.leftMargin: 16
                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4

                StyledText {
                    width: parent.width
                    text: root.title
                    typeStyle: Theme.text.titleMedium
                    weight: Font.DemiBold
                    elide: Text.ElideRight
                }
                StyledText {
                    width: parent.width
                    text: root.subtitle
                    typeStyle: Theme.text.bodySmall
                    color: Theme.colors.onSurfaceVariant
                    wrapMode: Text.Wrap
                }
            }

            Icon {
                id: chevron

                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron_right"
                color: Theme.colors.onSurfaceVariant
            }
        }
    }
}
