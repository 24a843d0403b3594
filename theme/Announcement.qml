import QtQuick

// Has screen readers read `text` whenever it changes. Qt 6.4 offers no live regions on Linux,
// but an alert that appears is read out, so each new text appears as an alert anew.
Item {
    id: root

    property string text

    visible: false
    Accessible.role: Accessible.AlertMessage
    Accessible.name: text

    onTextChanged: {
        visible = false;
        visible = text !== "";
    }
}
