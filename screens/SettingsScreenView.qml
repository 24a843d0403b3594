import QtQuick
import Orvalin

ScreenScaffold {
    title: "Settings"
}
