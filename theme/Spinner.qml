import QtQuick
import QtQuick.Templates as T
import Orvalin

// An indeterminate circular progress indicator.
T.BusyIndicator {
    id: root

    property color color: Theme.colors.primary
    property real size: 48
    property real strokeWidth: Math.max(2, size / 12)

    implicitWidth: size
    implicitHeight: size
    Accessible.name: qsTr("Loading")

    contentItem: Canvas {
        id: arc

        visible: root.running
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.lineWidth = root.strokeWidth;
            ctx.lineCap = "round";
            ctx.strokeStyle = root.color;
            ctx.beginPath();
            const r = (Math.min(width, height) - root.strokeWidth) / 2;
            ctx.arc(width / 2, height / 2, r, 0, Math.PI * 1.5);
            ctx.stroke();
        }
        Connections {
            target: root
            function onColorChanged() { arc.requestPaint(); }
        }

        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running && root.visible
        }
    }
}
