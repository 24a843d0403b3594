import QtQuick
import Orvalin

// One section of the settings list: its title above a card that holds the section's rows.
Column {
    id: root

    required property string title
    // The gap between the rows in the card.
    property real rowSpacing: 0
    default property alias rows: rowColumn.data

    SectionTitle {
        title: root.title
    }
    Card {
        width: parent.width

        Column {
            id: rowColumn

            width: parent.width
            spacing: root.rowSpacing
        }
    }
}
