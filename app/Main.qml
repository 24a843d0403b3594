import QtQuick
import QtQuick.Templates as T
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
    // Whether the theme to draw is known: the stored theme mode read and the desktop's preference
    // answered. The window shows its first frame only then, so that it never shows light first.
    readonly property bool themeSettled: settings.loaded && SystemAppearance.settled

    objectName: "frame"
    color: Theme.windowBackground

    // Changes fade once the window shows; before, the first frame takes the theme as it is.
    Behavior on darkness {
        enabled: root.Window.window !== null && root.Window.window.visible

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

    T.StackView {
        id: stack

        objectName: "screenStack"
        anchors.fill: parent
        initialItem: String(AppRouter.initialScreen)

        readonly property real shift: width * 0.15

        pushEnter: ScreenTransition { fromX: stack.shift; toX: 0; fromOpacity: 0; toOpacity: 1 }
        pushExit: ScreenTransition { fromX: 0; toX: -stack.shift; fromOpacity: 1; toOpacity: 0 }
        popEnter: ScreenTransition { fromX: -stack.shift; toX: 0; fromOpacity: 0; toOpacity: 1 }
        popExit: ScreenTransition { fromX: 0; toX: stack.shift; fromOpacity: 1; toOpacity: 0 }
    }

    Connections {
        target: AppRouter

        function onPushRequested(screen: url) {
            stack.push(String(screen));
        }
        function onBackRequested() {
            stack.pop();
        }
    }

    KeyboardFocusKeeper {
        window: root.Window.window
    }

    // Made with the first message: the first frame has none to show.
    Loader {
        id: snackbar

        function bar(): Snackbar {
            active = true;
            return item as Snackbar;
        }

        anchors.fill: parent
        active: false
        sourceComponent: Snackbar {
            objectName: "snackbar"
        }
        onLoaded: {
            const bar = item as Snackbar;
            bar.detailsRequested.connect(text => {
                details.active = true;
                details.item.show(text);
            });
            bar.actionTaken.connect(offer => OrvalinApp.reportActionTaken(offer));
            bar.offerEnded.connect(offer => OrvalinApp.reportOfferEnded(offer));
        }
    }

    // Loaded by address on its first use, so that neither it nor its imports hold up the first
    // frame.
    Loader {
        id: details

        active: false
        source: "MessageDetails.qml"
    }

    Connections {
        target: OrvalinApp

        function onMessageRequested(text: string) {
            snackbar.bar().show(text);
        }
        function onActionOffered(text: string, actionText: string, offer: int) {
            snackbar.bar().offer(text, actionText, offer);
        }
        function onOfferWithdrawn(offer: int) {
            if (snackbar.item)
                snackbar.bar().withdraw(offer);
        }
    }
}
