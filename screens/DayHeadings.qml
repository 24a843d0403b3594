import QtQuick
import Orvalin

// Makes the day headings of a list sectioned by day. The heading's component lives in a file
// of its own because Qt 6.4's ListView cannot create a section delegate declared in a file
// whose components are bound to their context: it would draw no heading at all.
QtObject {
    readonly property Component heading: StyledText {
        required property string section

        objectName: "dayHeading"
        width: ListView.view ? ListView.view.width : implicitWidth
        topPadding: 12
        bottomPadding: 4
        text: section
        typeStyle: Theme.text.titleSmall
        color: Theme.colors.primary
        Accessible.role: Accessible.Heading
        Accessible.name: section
    }
}
