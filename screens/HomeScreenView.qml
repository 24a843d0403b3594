import QtQuick
import Orvalin

// The hub: service status, and the cards that open the three voice tools. Everything below the
// large title bar scrolls, even when it fits the window.
Rectangle {
    id: root

    readonly property HomeScreen screen: HomeScreen {
        objectName: "homeScreen"
    }

    color: Theme.windowBackground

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
                sttOnline: root.screen.sttOnline
                ttsOnline: root.screen.ttsOnline
                checking: root.screen.checking
                onRefresh: root.screen.checkServices()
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
                objectName: "sttCard"
                width: parent.width
                icon: "mic"
                title: "Speech to Text"
                subtitle: "Record or upload audio and transcribe it to text using AI-powered Whisper."
                color: Theme.colors.primary
                onTap: AppRouter.push("/stt")
            }
            FeatureCard {
                objectName: "ttsCard"
                width: parent.width
                icon: "volume_up"
                title: "Text to Speech"
                subtitle: "Convert any text into natural-sounding speech with multiple voices."
                color: Theme.colors.secondary
                onTap: AppRouter.push("/tts")
            }
            FeatureCard {
                objectName: "voiceMorphCard"
                width: parent.width
                icon: "graphic_eq"
                title: "Voice Morph"
                subtitle: "Apply real-time effects to your voice — robot, echo, deep, and more."
                color: Theme.colors.tertiary
                onTap: AppRouter.push("/voice-morph")
            }
        }
    }

    TitleBar {
        id: bar

        title: "Orvalin"
        large: true
        scrollTarget: flickable

        IconButton {
            objectName: "settingsButton"
            iconName: "settings_outlined"
            tooltip: "Settings"
            onClicked: AppRouter.push("/settings")
        }
    }
}
