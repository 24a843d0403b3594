import QtQuick
import QtQuick.Templates as T
import Orvalin

// Material's plain tooltip, shown below its owner after a short delay.
T.ToolTip {
    id: root

    delay: 600
    y: parent ? parent.height + 4 : 0
    x: parent ? (parent.width - width) / 2 : 0
    padding: 8
    topPadding: 4
    bottomPadding: 4
    implicitWidth: implicitContentWidth + leftPadding + rightPadding
    implicitHeight: implicitContentHeight + topPadding + bottomPadding

    contentItem: StyledText {
        typeStyle: Theme.text.bodySmall
        text: root.text
        color: Theme.colors.inverseOnSurface
    }

    background: Rectangle {
        radius: 4
        color: Theme.colors.inverseSurface
    }
}
