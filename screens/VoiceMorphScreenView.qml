import QtQuick
import Orvalin

ScreenScaffold {
    readonly property AudioProvider audio: OrvalinApp.audio

    title: "Voice Morph"
}
