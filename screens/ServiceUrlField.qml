import QtQuick
import Orvalin

// A service's base URL. It takes the stored value once, when it is created: later changes of
// the store never overwrite what the user types.
TextField {
    required property string storedUrl

    inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
    Component.onCompleted: text = storedUrl
}
