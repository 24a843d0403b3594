pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Orvalin

// The kept work, newest first under day headings, with a search field and kind chips above.
// An opened entry covers the list until it is closed.
Item {
    id: root

    // The number of the message bar's offer to undo the last removal; 0 for none.
    property int undoOffer: 0

    HistoryScreen {
        id: screen

        history: OrvalinApp.history
        audio: OrvalinApp.audio
        onTransientMessage: text => OrvalinApp.showMessage(text)
        onRemoved: {
            // The new offer ends the one before at once, which must not forget this removal.
            root.undoOffer = 0;
            root.undoOffer = OrvalinApp.offerAction("Entry deleted", "Undo");
        }
    }

    Connections {
        target: OrvalinApp

        function onActionTaken(offer: int) {
            if (offer === root.undoOffer)
                screen.requestUndo();
        }
        function onOfferEnded(offer: int) {
            if (offer === root.undoOffer)
                screen.forgetUndo();
        }
    }

    StackView.onDeactivating: {
        screen.close();
        if (undoOffer !== 0)
            OrvalinApp.withdrawOffer(undoOffer);
    }

    function goBack() {
        if (screen.hasOpenEntry) {
            screen.closeEntry();
            list.forceActiveFocus(Qt.TabFocusReason);
        } else {
            AppRouter.back();
        }
    }

    function openAt(index: int) {
        screen.openEntry(index);
        closeButton.forceActiveFocus(Qt.TabFocusReason);
    }

    TitleBar {
        id: bar

        title: "History"
        showBack: true
        onBack: root.goBack()
    }

    Shortcut {
        sequences: ["Esc", "Alt+Left"]
        enabled: root.StackView.status === StackView.Active
        onActivated: root.goBack()
    }

    // The keyboard's way to the message bar's Undo.
    Shortcut {
        sequence: "Ctrl+Z"
        enabled: screen.canUndo && root.StackView.status === StackView.Active
        onActivated: {
            OrvalinApp.withdrawOffer(root.undoOffer);
            screen.requestUndo();
        }
    }

    ColumnLayout {
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16
        spacing: 12
        visible: !screen.hasOpenEntry

        Rectangle {
            objectName: "readOnlyBanner"
            Layout.fillWidth: true
            visible: screen.readOnly
            implicitHeight: readOnlyRow.implicitHeight + 24
            radius: Theme.cardRadius
            color: Theme.colors.errorContainer

            RowLayout {
                id: readOnlyRow

                anchors.fill: parent
                anchors.margins: 12
                spacing: 12

                StyledText {
                    Layout.fillWidth: true
                    text: "This history was written by a newer version of Orvalin, so it is only read. Starting a new history moves it aside without deleting it."
                    wrapMode: Text.Wrap
                    color: Theme.colors.onErrorContainer
                }
                OutlinedButton {
                    objectName: "startNewHistoryButton"
                    text: "Start a new history"
                    onClicked: screen.startNewHistory()
                }
            }
        }

        TextField {
            id: searchField

            objectName: "historySearch"
            Layout.fillWidth: true
            label: "Search"
            hint: "Search transcripts and spoken texts"
            focus: true
            onTextEdited: screen.setSearch(text)
            Keys.onDownPressed: list.forceActiveFocus(Qt.TabFocusReason)
        }

        Flow {
            objectName: "filterChips"
            Layout.fillWidth: true
            spacing: 8

            Repeater {
                model: [
                    { label: "All", filter: HistoryScreen.All },
                    { label: "Transcripts", filter: HistoryScreen.Transcripts },
                    { label: "Speech", filter: HistoryScreen.Speech },
                    { label: "Effects", filter: HistoryScreen.Effects }
                ]

                delegate: BaseButton {
                    id: chip

                    required property var modelData
                    readonly property bool selected: screen.filter === modelData.filter

                    objectName: "chip" + modelData.label
                    text: modelData.label
                    iconName: selected ? "check" : ""
                    checkable: true
                    checked: selected
                    contentColor: selected ? Theme.colors.onSecondaryContainer
                                           : Theme.colors.onSurfaceVariant
                    fillColor: selected ? Theme.colors.secondaryContainer : "transparent"
                    outlineColor: selected ? "transparent" : Theme.colors.outline
                    Accessible.role: Accessible.RadioButton
                    Accessible.checked: selected
                    onClicked: screen.setFilter(modelData.filter)
                }
            }
        }

        ListView {
            id: list

            objectName: "historyList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: screen.rows
            activeFocusOnTab: true
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            Accessible.role: Accessible.List
            Accessible.name: "History"

            section.property: "section"
            section.delegate: dayHeadings.heading

            DayHeadings {
                id: dayHeadings
            }

            // The next page is asked for while the last rows come into view.
            onContentYChanged: if (contentY + height > contentHeight - 400) screen.requestMore()
            onAtYEndChanged: if (atYEnd) screen.requestMore()
            onCountChanged: {
                if (currentIndex < 0 && count > 0)
                    currentIndex = 0;
                if (atYEnd || contentHeight < height)
                    screen.requestMore();
            }

            Keys.onReturnPressed: if (currentIndex >= 0) root.openAt(currentIndex)
            Keys.onEnterPressed: if (currentIndex >= 0) root.openAt(currentIndex)
            Keys.onDeletePressed: {
                if (currentIndex < 0)
                    return;
                const removed = currentIndex;
                screen.requestRemove(removed);
                // The removed row's delegate would stay current, and keep the keyboard, until
                // it is destroyed: the row that takes its place becomes current instead.
                currentIndex = -1;
                currentIndex = Math.min(removed, count - 1);
            }

            delegate: Rectangle {
                id: row

                required property int index
                required property string iconName
                required property string title
                required property string timeText
                required property string lengthText

                objectName: "historyRow" + index
                width: ListView.view.width
                height: 56
                radius: 8
                color: ListView.isCurrentItem && list.activeFocus
                       ? Qt.alpha(Theme.colors.primary, 0.12) : "transparent"
                Accessible.role: Accessible.ListItem
                Accessible.name: title + ", " + timeText + (lengthText !== "0:00" ? ", " + lengthText : "")
                Accessible.onPressAction: root.openAt(row.index)

                MouseArea {
                    anchors.fill: parent
                    onClicked: {
                        list.currentIndex = row.index;
                        root.openAt(row.index);
                    }
                }

                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 8
                    spacing: 12

                    Icon {
                        name: row.iconName
                        size: 24
                        color: Theme.colors.onSurfaceVariant
                    }
                    StyledText {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 0
                        text: row.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        typeStyle: Theme.text.bodyLarge
                        color: Theme.colors.onSurface
                    }
                    StyledText {
                        text: row.timeText
                        typeStyle: Theme.text.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                    StyledText {
                        text: row.lengthText
                        typeStyle: Theme.text.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                    IconButton {
                        objectName: "deleteButton" + row.index
                        iconName: "delete_outline"
                        tooltip: "Delete"
                        focusPolicy: Qt.NoFocus
                        onClicked: screen.requestRemove(row.index)
                    }
                }
            }

            StyledText {
                objectName: "emptyText"
                anchors.centerIn: parent
                visible: list.count === 0 && !screen.loading
                text: screen.search !== "" ? "Nothing found" : "Nothing kept yet"
                color: Theme.colors.onSurfaceVariant
            }
        }
    }

    Flickable {
        objectName: "entryView"
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        visible: screen.hasOpenEntry
        contentHeight: entryColumn.implicitHeight + 32
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {}

        Column {
            id: entryColumn

            x: 16
            y: 8
            width: parent.width - 32
            spacing: 12

            RowLayout {
                width: parent.width

                StyledText {
                    objectName: "entryTitle"
                    Layout.fillWidth: true
                    text: screen.openTitle
                    typeStyle: Theme.text.titleMedium
                    weight: Font.DemiBold
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                IconButton {
                    id: closeButton

                    objectName: "closeEntryButton"
                    iconName: "close"
                    tooltip: "Close"
                    onClicked: root.goBack()
                }
            }
            StyledText {
                objectName: "entryDetails"
                width: parent.width
                text: screen.openDetails
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                typeStyle: Theme.text.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
            SelectableText {
                objectName: "entryText"
                width: parent.width
                visible: text !== "" && screen.segments.count === 0
                text: screen.openText
            }
            TimedTranscript {
                objectName: "entryTimedTranscript"
                width: parent.width
                visible: screen.segments.count > 0
                model: screen.segments
                playingSegment: screen.playingSegment
                canPlay: !screen.openFileMissing
                onPlayFromSegment: row => screen.requestPlayFromSegment(row)
            }
            Row {
                spacing: 8
                visible: screen.openText !== ""

                OutlinedButton {
                    objectName: "copyButton"
                    text: "Copy"
                    iconName: "content_copy"
                    onClicked: {
                        screen.copyText();
                        OrvalinApp.showMessage("Copied to clipboard");
                    }
                }
                OutlinedButton {
                    objectName: "exportButton"
                    visible: screen.openIsTranscript
                    text: "Export…"
                    iconName: "save_alt"
                    onClicked: screen.requestExport()
                }
            }
            StyledText {
                objectName: "exportLimit"
                width: parent.width
                visible: screen.openIsTranscript
                         && screen.exportLimit !== ""
                text: screen.exportLimit
                wrapMode: Text.Wrap
                typeStyle: Theme.text.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
            StyledText {
                objectName: "fileMissing"
                visible: screen.openFileMissing
                text: "File missing"
                color: Theme.colors.error
            }
            SeekBar {
                objectName: "seekBar"
                width: parent.width
                visible: !screen.openFileMissing && screen.durationMs > 0
                from: 0
                to: Math.max(screen.durationMs, 1)
                incomingValue: screen.positionMs
                keyStep: 5000
                onMoved: screen.seekTo(value)
            }
            RowLayout {
                width: parent.width
                visible: !screen.openFileMissing && screen.durationMs > 0

                StyledText {
                    objectName: "positionLabel"
                    text: screen.positionText
                    typeStyle: Theme.text.bodySmall
                }
                Item {
                    Layout.fillWidth: true
                }
                StyledText {
                    objectName: "durationLabel"
                    text: screen.durationText
                    typeStyle: Theme.text.bodySmall
                }
            }
            PlaybackButtons {
                anchors.horizontalCenter: parent.horizontalCenter
                enabled: !screen.openFileMissing
                playing: screen.isPlaying
                onPlayPauseClicked: screen.togglePlayback()
                onStopClicked: screen.stopPlayback()
            }
        }
    }
}
