import QtQuick
import QtQuick.Templates as T
import TamSel

// The client's check box: a square box ticked in the primary colour, the text in the theme's.
T.CheckBox {
    id: control
    // The text's colour where the control lies on a surface of a fixed colour.
    property color textColor: Theme.foreground

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding,
                             implicitIndicatorHeight + topPadding + bottomPadding)
    padding: 4
    spacing: 8
    hoverEnabled: true
    font.pixelSize: Theme.fontSize

    Accessible.name: text

    indicator: Rectangle {
        implicitWidth: 16
        implicitHeight: 16
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: Theme.radius
        readonly property bool on: control.checkState !== Qt.Unchecked
        color: !control.enabled ? Theme.fill
             : on ? (control.down ? Qt.darker(Theme.solid("Primary"), 1.2) : Theme.solid("Primary"))
             : (control.hovered ? Theme.fillHover : Theme.background)
        border.width: on && control.enabled ? 0 : 1
        border.color: control.hovered ? Theme.primary : Theme.grey

        // The tick, or the bar of a partly checked box.
        Canvas {
            anchors.fill: parent
            visible: parent.on
            readonly property color ink: control.enabled ? Theme.onSolid : Theme.disabledText
            readonly property bool partial: control.checkState === Qt.PartiallyChecked
            onInkChanged: requestPaint()
            onPartialChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d");
                ctx.reset();
                ctx.strokeStyle = ink;
                ctx.lineWidth = 2;
                ctx.beginPath();
                if (partial) {
                    ctx.moveTo(4, 8); ctx.lineTo(12, 8);
                } else {
                    ctx.moveTo(3.5, 8); ctx.lineTo(6.5, 11); ctx.lineTo(12.5, 5);
                }
                ctx.stroke();
            }
        }
        Rectangle {
            visible: control.visualFocus
            anchors { fill: parent; margins: -3 }
            radius: Theme.radius + 2
            color: "transparent"
            border { width: 2; color: Theme.primary }
        }
    }

    contentItem: Text {
        leftPadding: control.indicator && !control.mirrored ? control.indicator.width + control.spacing : 0
        rightPadding: control.indicator && control.mirrored ? control.indicator.width + control.spacing : 0
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? control.textColor : Theme.disabledText
        verticalAlignment: Text.AlignVCenter
    }
}
