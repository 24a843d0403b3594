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

        Column {
            width: parent.width

            SectionTitle {
                title: "Appearance"
            }
            Card {
                width: parent.width

                Column {
                    width: parent.width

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
            }
        }

        Column {
            width: parent.width

            SectionTitle {
                title: "Speech to Text"
            }
            Card {
                width: parent.width

                Column {
                    width: parent.width
                    spacing: 16

                    TextField {
                        objectName: "sttUrlField"
                        width: parent.width
                        label: "STT Server URL"
                        hint: screen.settings.defaultSttUrl
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        // Taken once: later store changes never overwrite what the user types.
                        Component.onCompleted: text = screen.settings.sttUrl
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
            }
        }

        Column {
            width: parent.width

            SectionTitle {
                title: "Text to Speech"
            }
            Card {
                width: parent.width

                Column {
                    width: parent.width
                    spacing: 16

                    TextField {
                        objectName: "ttsUrlField"
                        width: parent.width
                        label: "TTS Server URL"
                        hint: screen.settings.defaultTtsUrl
                        inputMethodHints: Qt.ImhUrlCharactersOnly | Qt.ImhNoAutoUppercase
                        Component.onCompleted: text = screen.settings.ttsUrl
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
            }
        }

        Column {
            width: parent.width

            SectionTitle {
                title: "About"
            }
            Card {
                width: parent.width

                Column {
                    width: parent.width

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
            }
        }

        // The list ends with a larger gap.
        Item {
            width: 1
            height: 8
        }
    }
}
