import QtQuick
import Orvalin

// A pushed screen whose controller takes audio input: files dropped on it go to the controller
// while it takes input, the back arrow waits for an open file dialog, and leaving closes the
// controller.
ScreenScaffold {
    id: root

    required property AudioInputScreen controller

    canGoBack: !controller.isChoosingFile
    acceptsDrops: controller.takesInput
    onFilesDropped: urls => root.controller.dropFiles(urls)
    onLeaving: root.controller.close()
}
