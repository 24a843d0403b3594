pragma ComponentBehavior: Bound

import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import QtQuick.Templates as T
import Orvalin

ScreenScaffold {
    id: root

    title: "Settings"
    canGoBack: !clearDialog.visible

    SettingsScreen {
        id: screen

        settings: OrvalinApp.settings
        history: OrvalinApp.history
        onTransientMessage: text => OrvalinApp.showMessage(text)
    }

    Basic.Dialog {
        id: clearDialog

        objectName: "clearHistoryDialog"
        parent: T.Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(parent ? parent.width - 48 : 400, 400)
        modal: true
        title: "Clear history?"
        standardButtons: Basic.Dialog.Cancel | Basic.Dialog.Ok
        Component.onCompleted: standardButton(Basic.Dialog.Ok).text = "Clear"
        onAccepted: screen.requestClearHistory()

        StyledText {
            width: parent.width
            text: "Every entry of the history is removed. The audio files stay where they are."
            wrapMode: Text.Wrap
        }
    }

    Column {
        width: parent.width
        spacing: 24

        SettingsSection {
            width: parent.width
            title: "Appearance"

            Repeater {
                model: [
                    { label: "System", mode: SettingsProvider.System },
                    { label: "Light", mode: SettingsProvider.Light },
                    { label: "Dark", mode: SettingsProvider.Dark }
                ]

                RadioOption {
                    required property var modelData

                    objectName: "theme" + modelData.label
                    width: parent.width
                    text: modelData.label
                    checked: screen.settings.themeMode === modelData.mode
                    onClicked: {
                        // The store decides what is shown: the option follows its value,
                        // which changes at once (only the announcement waits for the write).
                        screen.chooseThemeMode(modelData.mode);
                        checked = Qt.binding(() => screen.settings.themeMode === modelData.mode);
                    }
                }
            }
        }

        SettingsSection {
            width: parent.width
            title: "Speech to Text"
            rowSpacing: 16

            ServiceUrlField {
                objectName: "sttUrlField"
                width: parent.width
                label: "STT Server URL"
                hint: screen.settings.defaultSttUrl
                storedUrl: screen.settings.sttUrl
                onTextEdited: screen.chooseSttUrl(text)
            }
            Dropdown {
                objectName: "languageDropdown"
                width: parent.width
                label: "Language"
                model: screen.languageLabels
                currentIndex: screen.languageIndex
                displayText: screen.languageText
                onActivated: index => screen.chooseLanguage(index)
            }
        }

        SettingsSection {
            width: parent.width
            title: "Text to Speech"
            rowSpacing: 16

            ServiceUrlField {
                objectName: "ttsUrlField"
                width: parent.width
                label: "TTS Server URL"
                hint: screen.settings.defaultTtsUrl
                storedUrl: screen.settings.ttsUrl
                onTextEdited: screen.chooseTtsUrl(text)
            }
            SpeedRow {
                objectName: "defaultSpeed"
                width: parent.width
                label: "Default Speed"
                speed: screen.settings.ttsSpeed
                speedText: screen.speedText
                onSpeedChosen: speed => screen.chooseSpeed(speed)
            }
        }

        SettingsSection {
            width: parent.width
            title: "History"

            RowLayout {
                width: parent.width

                StyledText {
                    Layout.fillWidth: true
                    text: "Keep history"
                    typeStyle: Theme.text.bodyLarge
                }
                Basic.Switch {
                    objectName: "keepHistorySwitch"
                    checked: screen.settings.keepHistory
                    Accessible.name: "Keep history"
                    onToggled: {
                        screen.chooseKeepHistory(checked);
                        checked = Qt.binding(() => screen.settings.keepHistory);
                    }
                }
            }
            AboutRow {
                objectName: "clearHistoryRow"
                width: parent.width
                iconName: "delete_outline"
                title: "Clear history…"
                clickable: true
                onClicked: clearDialog.open()
            }
        }

        SettingsSection {
            width: parent.width
            title: "About"

            AboutRow {
                width: parent.width
                iconName: "info_outline"
                title: "Orvalin"
                subtitle: screen.versionText
            }
            AboutRow {
                objectName: "websiteRow"
                width: parent.width
                iconName: "language"
                title: "Website"
                subtitle: screen.websiteDomain
                clickable: true
                onClicked: screen.openWebsite()
            }
            AboutRow {
                objectName: "privacyRow"
                width: parent.width
                iconName: "privacy_tip_outlined"
                title: "Privacy Policy"
                clickable: true
                onClicked: screen.openPrivacyPolicy()
            }
        }

        // The list ends with a larger gap.
        Item {
            width: 1
            height: 8
        }
    }
}
