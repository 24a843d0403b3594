import QtQuick
import QtQuick.Layouts
import Orvalin

AudioInputScaffold {
    id: root

    title: "Speech to Text"
    controller: screen

    SttScreen {
        id: screen

        settings: OrvalinApp.settings
        audio: OrvalinApp.audio
        onTransientMessage: text => OrvalinApp.showMessage(text)
    }

    Card {
        objectName: "recordCard"
        width: parent.width

        Column {
            width: parent.width
            spacing: 16

            RecordingIcon {
                objectName: "recordIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                recording: screen.isRecording
                idleName: "mic_none"
                idleColor: Theme.colors.primary
                size: 64
            }
            StyledText {
                objectName: "recordPrompt"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: screen.isRecording ? "Recording… Tap to stop & transcribe" : "Tap to record"
                typeStyle: Theme.text.bodyLarge
                color: Theme.colors.onSurfaceVariant
            }
            RecordButton {
                anchors.horizontalCenter: parent.horizontalCenter
                recording: screen.isRecording
                recordText: "Start Recording"
                stopText: "Stop & Transcribe"
                enabled: !screen.isTranscribing
                onClicked: screen.requestRecordAndTranscribe()
            }
        }
    }

    RowLayout {
        width: parent.width
        spacing: 16

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.colors.outlineVariant
        }
        StyledText {
            text: "OR"
            typeStyle: Theme.text.bodySmall
            color: Theme.colors.onSurfaceVariant
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Theme.colors.outlineVariant
        }
    }

    Card {
        objectName: "uploadCard"
        width: parent.width

        Column {
            width: parent.width
            spacing: 12

            OutlinedButton {
                objectName: "uploadButton"
                anchors.horizontalCenter: parent.horizontalCenter
                iconName: "upload_file"
                text: "Upload Audio File"
                enabled: !screen.isTranscribing
                onClicked: screen.requestPickFile()
            }
            FileNameText {
                objectName: "selectedFileName"
                width: parent.width
                text: screen.selectedFileName
            }
            FilledButton {
                objectName: "transcribeButton"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: screen.selectedFile !== ""
                text: "Transcribe"
                enabled: !screen.isTranscribing
                onClicked: screen.requestTranscribeSelectedFile()
            }
        }
    }

    TranscriptionProgressBlock {
        objectName: "busyBlock"
        width: parent.width
        visible: screen.isTranscribing
        controller: screen
    }

    Shortcut {
        sequence: "Ctrl+E"
        enabled: exportButton.visible
        onActivated: screen.requestExport()
    }

    Card {
        id: resultCard

        objectName: "resultCard"
        width: parent.width
        // Timed segments show as they arrive; a plain transcript once it is complete.
        visible: screen.segments.count > 0 || !screen.isTranscribing && screen.transcription !== ""

        Column {
            width: parent.width
            spacing: 8

            RowLayout {
                width: parent.width

                SectionTitle {
                    title: "Transcription"
                    Layout.fillWidth: true
                    bottomPadding: 0
                }
                IconButton {
                    objectName: "copyButton"
                    enabled: !screen.isTranscribing
                    iconName: "content_copy"
                    iconSize: 18
                    tooltip: "Copy"
                    onClicked: screen.copyTranscription()
                }
                IconButton {
                    id: exportButton

                    objectName: "exportButton"
                    enabled: !screen.isTranscribing
                    iconName: "save_alt"
                    iconSize: 18
                    tooltip: "Export…"
                    onClicked: screen.requestExport()
                }
            }
            StyledText {
                objectName: "exportLimit"
                width: parent.width
                // Known once the whole answer is in.
                visible: !screen.isTranscribing && screen.exportLimit !== ""
                text: screen.exportLimit
                wrapMode: Text.Wrap
                typeStyle: Theme.text.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
            PlaybackButtons {
                objectName: "transcriptPlayback"
                visible: screen.playsTranscript
                playing: screen.audio !== null && screen.audio.isPlaying
                onPlayPauseClicked: screen.toggleTranscriptPause()
                onStopClicked: screen.stopTranscriptPlayback()
            }
            SelectableText {
                objectName: "transcriptText"
                width: parent.width
                visible: screen.segments.count === 0
                text: screen.transcription
            }
            TimedTranscript {
                objectName: "timedTranscript"
                width: parent.width
                visible: screen.segments.count > 0
                model: screen.segments
                playingSegment: screen.playingSegment
                onPlayFromSegment: row => screen.requestPlayFromSegment(row)
            }
        }
    }

    // Copy without a selection takes the whole transcript; a selection keeps the usual copy.
    Shortcut {
        // The copy keys of every Linux desktop.
        sequences: ["Ctrl+C", "Ctrl+Ins"]
        enabled: resultCard.visible && !root.hasSelection(root.Window.activeFocusItem)
        onActivated: screen.copyTranscription()
    }

    // Any text control: they share no type that has the property.
    function hasSelection(item: var): bool {
        return item !== null && item.selectedText !== undefined && item.selectedText !== "";
    }
}
