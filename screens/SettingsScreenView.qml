pragma ComponentBehavior: Bound

import QtQuick
import Orvalin

ScreenScaffold {
    id: root

    title: "Settings"

    SettingsScreen {
        id: screen

        settings: OrvalinApp.settings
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
