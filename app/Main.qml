import QtQuick

Rectangle {
    id: root
    color: "white"
    Text { anchors.centerIn: parent; text: "Orvalin" }
}
