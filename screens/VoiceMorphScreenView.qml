pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Basic
import Orvalin

AudioInputScaffold {
    id: root

    title: "Voice Morph"
    controller: screen

    VoiceMorphScreen {
        id: screen

        audio: OrvalinApp.audio
        onTransientMessage: text => OrvalinApp.showMessage(text)
    }

    Card {
        objectName: "inputCard"
        width: parent.width

        Column {
            width: parent.width
            spacing: 16

            RecordingIcon {
                objectName: "inputIcon"
                anchors.horizontalCenter: parent.horizontalCenter
                recording: screen.isRecording
                idleName: "graphic_eq"
                idleColor: Theme.colors.tertiary
                size: 48
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12

                RecordButton {
                    recording: screen.isRecording
                    recordText: "Record"
                    stopText: "Stop"
                    enabled: !screen.isProcessing
                    onClicked: screen.requestRecordAndMorph()
                }
                OutlinedButton {
                    objectName: "uploadButton"
                    iconName: "upload_file"
                    text: "Upload"
                    enabled: !screen.isProcessing
                    onClicked: screen.requestPickFile()
                }
            }
            Basic.Switch {
                id: monitorSwitch

                objectName: "monitorSwitch"
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Monitor"
                checked: OrvalinApp.audio.monitoring.enabled
                Accessible.name: "Monitor"
                Accessible.description: monitorHint.text
                onToggled: {
                    OrvalinApp.audio.monitoring.enabled = checked;
                    checked = Qt.binding(() => OrvalinApp.audio.monitoring.enabled);
                }
            }
            StyledText {
                id: monitorHint

                objectName: "monitorHint"
                width: parent.width
                visible: monitorSwitch.checked
                horizontalAlignment: Text.AlignHCenter
                text: "Use headphones to avoid feedback"
                typeStyle: Theme.text.bodySmall
                color: Theme.colors.onSurfaceVariant
            }
            FileNameText {
                objectName: "inputFileName"
                width: parent.width
                text: screen.inputFileName
            }
        }
    }

    SectionTitle {
        title: "Choose Effect"
    }

    Grid {
        id: grid

        readonly property real cellSize: (width - 2 * columnSpacing) / 3

        objectName: "effectGrid"
        width: parent.width
        columns: 3
        columnSpacing: 8
        rowSpacing: 8

        Repeater {
            model: screen.effects

            EffectCard {
                required property var modelData

                objectName: "effect_" + modelData.id
                width: grid.cellSize
                height: grid.cellSize
                iconName: modelData.icon
                label: modelData.label
                color: modelData.color
                selected: modelData.id === screen.selectedEffect
                onClicked: screen.selectEffect(modelData.id)
            }
        }
    }

    FilledButton {
        objectName: "applyButton"
        width: parent.width
        iconName: "auto_fix_high"
        text: screen.isProcessing ? "Processing…" : "Apply Effect"
        busy: screen.isProcessing
        enabled: screen.inputPath !== "" && !screen.isProcessing
        onClicked: screen.requestApplyEffect()
    }

    // How far the processing of a long input is.
    Rectangle {
        objectName: "applyProgress"
        width: parent.width
        height: 4
        radius: height / 2
        visible: screen.showsProgress
        color: Theme.colors.surfaceContainerHighest
        Accessible.role: Accessible.ProgressBar
        Accessible.name: "Processing progress"

        Rectangle {
            width: parent.width * screen.progress
            height: parent.height
            radius: parent.radius
            color: Theme.colors.primary
        }
    }

    Card {
        objectName: "resultCard"
        width: parent.width
        visible: screen.outputPath !== ""

        Column {
            width: parent.width
            spacing: 12

            Icon {
                anchors.horizontalCenter: parent.horizontalCenter
                name: "check_circle"
                size: 48
                color: Theme.colors.primary
            }
            StyledText {
                anchors.horizontalCenter: parent.horizontalCenter
                text: "Effect Applied!"
                typeStyle: Theme.text.titleMedium
                weight: Font.DemiBold
            }
            PlaybackButtons {
                anchors.horizontalCenter: parent.horizontalCenter
                playing: screen.isPlaying
                onPlayPauseClicked: screen.togglePlayback()
                onStopClicked: screen.stopPlayback()
            }
        }
    }
}
