import QtQuick
import QtQuick.Templates as T
import Orvalin

// The hub: service status, and the cards that open the three voice tools. Everything below the
// large title bar scrolls, even when it fits the window.
Rectangle {
    id: root

    // The control that opened the screen above, to take the focus back on return.
    property Item opener
    property bool openedByKeyboard: false

    color: Theme.windowBackground

    HomeScreen {
        id: screen
    }

    function open(path: string, control: T.Control) {
        opener = control;
        openedByKeyboard = control.visualFocus;
        AppRouter.push(path);
    }

    T.StackView.onActivated: {
        if (opener)
            opener.forceActiveFocus(openedByKeyboard ? Qt.TabFocusReason : Qt.OtherFocusReason);
        opener = null;
    }

    // First in the tree, so first in the Tab order; its z keeps it over the content.
    TitleBar {
        id: bar

        title: "Orvalin"
        large: true
        scrollTarget: flickable

        IconButton {
            id: historyButton

            objectName: "historyButton"
            iconName: "history"
            tooltip: "History"
            onClicked: root.open("/history", historyButton)
        }
        IconButton {
            id: settingsButton

            objectName: "settingsButton"
            iconName: "settings_outlined"
            tooltip: "Settings"
            onClicked: root.open("/settings", settingsButton)
        }
    }

    Flickable {
        id: flickable

        objectName: "homeContent"
        anchors.fill: parent
        topMargin: bar.expandedHeight + 8
        contentHeight: content.implicitHeight + 32
        flickableDirection: Flickable.VerticalFlick

        Column {
            id: content

            x: 16
            width: flickable.width - 32
            spacing: 16

            StatusBanner {
                objectName: "statusBanner"
                width: parent.width
                sttOnline: screen.sttOnline
                ttsOnline: screen.ttsOnline
                checking: screen.checking
                onRefreshClicked: screen.checkServices()
            }

            StyledText {
                topPadding: 8
                text: "Voice Tools"
                typeStyle: Theme.text.headlineSmall
                weight: Font.Bold
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }

            FeatureCard {
                id: sttCard

                objectName: "sttCard"
                width: parent.width
                iconName: "mic"
                title: "Speech to Text"
                subtitle: "Record or upload audio and transcribe it to text using AI-powered Whisper."
                color: Theme.colors.primary
                onClicked: root.open("/stt", sttCard.button)
            }
            FeatureCard {
                id: ttsCard

                objectName: "ttsCard"
                width: parent.width
                iconName: "volume_up"
                title: "Text to Speech"
                subtitle: "Convert any text into natural-sounding speech with multiple voices."
                color: Theme.colors.secondary
                onClicked: root.open("/tts", ttsCard.button)
            }
            FeatureCard {
                id: voiceMorphCard

                objectName: "voiceMorphCard"
                width: parent.width
                iconName: "graphic_eq"
                title: "Voice Morph"
                subtitle: "Apply real-time effects to your voice — robot, echo, deep, and more."
                color: Theme.colors.tertiary
                onClicked: root.open("/voice-morph", voiceMorphCard.button)
            }
        }
    }

    KeepFocusInView {
        flickable: flickable
        coveredHeight: bar.height
        scrolledCoveredHeight: bar.collapsedHeight
    }
}
