pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import Orvalin

// A timed transcript: each segment's start time, a button that plays the transcribed file from
// there, before its selectable text. It follows the newest segment as segments arrive unless the
// user has scrolled up, and keeps the segment under the playhead in sight.
Item {
    id: root

    required property TranscriptSegmentModel model
    // The segment under the playhead, -1 for none.
    property int playingSegment: -1
    // False when the transcribed file is gone: the times stay, but play nothing.
    property bool canPlay: true

    // The user asks to hear the transcribed file from a segment's start.
    signal playFromSegment(int row)

    implicitHeight: list.implicitHeight
    onPlayingSegmentChanged: {
        if (playingSegment >= 0)
            list.positionViewAtIndex(playingSegment, ListView.Contain);
    }

    ListView {
        id: list

        // Whether new segments scroll into view; the user scrolling up stops it, back to the end
        // starts it again.
        property bool following: true

        anchors.fill: parent
        model: root.model
        implicitHeight: Math.min(contentHeight, 360)
        spacing: 8
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        onMovementEnded: following = atYEnd
        // Once the new row is laid out.
        onCountChanged: if (following) toTheEnd.restart()

        Timer {
            id: toTheEnd

            interval: 0
            onTriggered: list.positionViewAtEnd()
        }

        delegate: Rectangle {
            id: row

            required property int index
            required property string timeText
            required property string text
            required property string playName

            width: ListView.view.width
            implicitHeight: Math.max(time.implicitHeight, words.implicitHeight) + 8
            radius: 8
            color: row.index === root.playingSegment ? Theme.colors.secondaryContainer
                                                     : "transparent"

            TimeButton {
                id: time

                objectName: "segmentTime" + row.index
                x: 4
                y: 4
                text: row.timeText
                enabled: root.canPlay
                accessibleName: row.playName
                onClicked: root.playFromSegment(row.index)
            }
            SelectableText {
                id: words

                objectName: "segmentText" + row.index
                anchors.left: time.right
                anchors.leftMargin: 12
                anchors.right: parent.right
                anchors.rightMargin: 4
                y: 4
                text: row.text
            }
        }
    }
}
