import QtQuick
import QtQuick.Templates as T
import TamSel

// The client's push button, drawn from the theme. `kind` names a colour class: "" is the light
// button (a filled grey face with the theme's text), "Primary", "Secondary", "Tertiary",
// "Danger", "Warning" and "Success" are solid buttons with white text. `textColor` recolours the
// text of a light button. Screen readers can press it.
T.Button {
    id: control
    property string kind: ""
    property color textColor: Theme.foreground
    readonly property bool solid: kind !== ""

    implicitWidth: Math.max(implicitBackgroundWidth + leftInset + rightInset,
                            implicitContentWidth + leftPadding + rightPadding)
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             implicitContentHeight + topPadding + bottomPadding)
    padding: 6
    leftPadding: 12
    rightPadding: 12
    hoverEnabled: true
    font.pixelSize: Theme.fontSize
    font.weight: Font.DemiBold

    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Text {
        text: control.text
        textFormat: Text.PlainText
        font: control.font
        color: !control.enabled ? Theme.disabledText
             : control.solid ? Theme.onSolid : control.textColor
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 64
        implicitHeight: 32
        radius: Theme.radius
        readonly property color face: control.solid ? Theme.solid(control.kind) : Theme.fill
        color: !control.enabled ? (control.solid ? Qt.rgba(face.r, face.g, face.b, 0.35) : Theme.fill)
             : control.solid ? (control.down ? Qt.darker(face, 1.25) : control.hovered ? Qt.darker(face, 1.12) : face)
             : (control.down ? Theme.fillPressed : control.hovered ? Theme.fillHover : Theme.fill)
        border.width: control.visualFocus ? 2 : 0
        border.color: control.solid ? Theme.foreground : Theme.primary
    }
}
