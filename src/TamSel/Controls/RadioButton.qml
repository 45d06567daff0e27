import QtQuick
import QtQuick.Templates as T
import TamSel

// The client's radio button: a round mark filled in the primary colour, the text in the theme's.
T.RadioButton {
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
        radius: width / 2
        color: !control.enabled ? Theme.fill
             : control.checked ? Theme.solid("Primary")
             : (control.hovered ? Theme.fillHover : Theme.background)
        border.width: control.checked && control.enabled ? 0 : 1
        border.color: control.hovered ? Theme.primary : Theme.grey

        Rectangle {
            anchors.centerIn: parent
            width: 6; height: 6; radius: 3
            visible: control.checked
            color: control.enabled ? Theme.onSolid : Theme.disabledText
        }
        Rectangle {
            visible: control.visualFocus
            anchors { fill: parent; margins: -3 }
            radius: width / 2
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
