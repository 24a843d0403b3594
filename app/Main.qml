import QtQuick
import QtQuick.Controls.Basic
import Orvalin

// The application frame: the theme from the settings store (following the desktop in system
// mode), the screen stack driven by the route table, and the transient-message bar.
Rectangle {
    id: root

    readonly property SettingsProvider settings: OrvalinApp.settings
    readonly property bool dark: settings.themeMode === SettingsProvider.Dark
                                 || (settings.themeMode === SettingsProvider.System
                                     && SystemAppearance.dark)
    property real darkness: dark ? 1 : 0

    objectName: "frame"
    color: Theme.windowBackground

    Behavior on darkness {
        NumberAnimation {
            duration: 200
            easing.type: Easing.Linear
        }
    }

    Binding {
        target: Theme
        property: "darkness"
        value: root.darkness
    }

    StackView {
        id: stack

        objectName: "screenStack"
        anchors.fill: parent
        initialItem: AppRouter.initialScreen.toString()
    }

    Connections {
        target: AppRouter

        function onPushRequested(screen: url) {
            stack.push(screen.toString());
        }
        function onBackRequested() {
            stack.pop();
        }
    }

    Snackbar {
        id: snackbar

        objectName: "snackbar"
    }

    Connections {
        target: OrvalinApp

        function onMessageRequested(text: string) {
            snackbar.show(text);
        }
    }
}
