import QtQuick
import QtQuick.Templates as T
import TamSel

// One entry of a list (the company list, a drop-down's choices): the theme's text on a row that
// lights up under the pointer; a highlighted entry is tinted with the primary colour.
T.ItemDelegate {
    id: control

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 8
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    font.pixelSize: Theme.fontSize

    Accessible.name: text
    Accessible.onPressAction: clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: control.enabled ? Theme.foreground : Theme.disabledText
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
    }

    background: Rectangle {
        implicitHeight: 36
        radius: Theme.radius
        readonly property color tint: Theme.primary
        color: control.highlighted ? Qt.rgba(tint.r, tint.g, tint.b, control.down ? 0.3 : 0.22)
             : control.down ? Theme.fillPressed
             : control.hovered ? Theme.fillHover : "transparent"
        border.width: control.visualFocus || control.highlighted ? (control.visualFocus ? 2 : 1) : 0
        border.color: Theme.primary
    }
}
