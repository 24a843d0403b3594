import QtQuick
import Orvalin

// The name of a chosen or recorded file, on one line, cut with "…" when it does not fit; hidden
// while there is none.
StyledText {
    visible: text !== ""
    horizontalAlignment: Text.AlignHCenter
    typeStyle: Theme.text.bodySmall
    color: Theme.colors.onSurfaceVariant
    elide: Text.ElideRight
    maximumLineCount: 1
}
