import QtQuick
import QtQuick.Layouts
import Orvalin

ScreenScaffold {
    id: root

    title: "Text to Speech"

    onLeaving: screen.close()

    TtsScreen {
        id: screen

        settings: OrvalinApp.settings
        audio: OrvalinApp.audio
        onTransientMessage: text => OrvalinApp.showMessage(text)
    }

    Card {
        width: parent.width

        Column {
            width: parent.width
            spacing: 12

            SectionTitle {
                title: "Enter Text"
            }
            MultilineTextField {
                id: input

                objectName: "ttsInput"
                width: parent.width
                lines: 6
                hint: "Type or paste text to convert to speech…"
                accessibleName: "Enter Text"
                // Ctrl+Enter generates, as the button would while it is enabled.
                onSubmitted: if (generateButton.enabled) generateButton.clicked()
            }
        }
    }

    Card {
        width: parent.width

        Column {
            width: parent.width
            spacing: 12

            SectionTitle {
                title: "Options"
            }
            Dropdown {
                objectName: "voiceDropdown"
                width: parent.width
                label: "Voice"
                model: screen.voiceItems
                currentIndex: screen.selectedVoiceIndex
                onActivated: index => screen.selectVoice(screen.voiceItems[index] ?? "")
            }
            SpeedRow {
                objectName: "speed"
                width: parent.width
                label: "Speed"
                speed: screen.settings ? screen.settings.ttsSpeed : 1.0
                speedText: screen.speedText
                onSpeedChosen: speed => screen.chooseSpeed(speed)
            }
        }
    }

    FilledButton {
        id: generateButton

        objectName: "generateButton"
        width: parent.width
        text: screen.isGenerating ? "Generating…" : "Generate Speech"
        iconName: "volume_up"
        busy: screen.isGenerating
        enabled: !screen.isGenerating
        onClicked: screen.requestSynthesis(input.text)
    }

    Card {
        objectName: "playbackCard"
        width: parent.width
        visible: screen.audioPath !== ""

        Column {
            width: parent.width
            spacing: 12

            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 12

                Icon {
                    name: "audiotrack"
                    size: 40
                    color: Theme.colors.secondary
                    anchors.verticalCenter: parent.verticalCenter
                }
                StyledText {
                    text: "Audio Ready"
                    typeStyle: Theme.text.titleMedium
                    weight: Font.DemiBold
                    color: Theme.colors.onSurface
                    anchors.verticalCenter: parent.verticalCenter
                }
            }

            Column {
                width: parent.width
                visible: screen.durationMs > 0

                SeekBar {
                    objectName: "seekBar"
                    width: parent.width
                    from: 0
                    to: Math.max(screen.durationMs, 1)
                    incomingValue: screen.positionMs
                    // Five seconds per arrow key.
                    keyStep: 5000
                    onMoved: screen.seekTo(value)
                }
                RowLayout {
                    width: parent.width

                    StyledText {
                        objectName: "positionLabel"
                        text: screen.positionText
                        typeStyle: Theme.text.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                    StyledText {
                        objectName: "durationLabel"
                        text: screen.durationText
                        typeStyle: Theme.text.bodySmall
                        color: Theme.colors.onSurfaceVariant
                    }
                }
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
