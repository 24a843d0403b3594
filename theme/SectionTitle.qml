import QtQuick
import Orvalin

// A section heading: small title style in bold, set slightly in, with a small gap below.
StyledText {
    property string title

    text: title
    typeStyle: Theme.text.titleSmall
    weight: Font.Bold
    leftPadding: 4
    bottomPadding: 8
    Accessible.role: Accessible.Heading
    Accessible.name: title
}
