import QtQuick
import QtQuick.Controls.Basic
import TamSel

// A button of the sign-in dialogs: solid (filled with the primary colour) or plain with a
// text colour of its own. Screen readers can press it.
Button {
    id: button
    property bool solid: false
    property color textColor: Theme.foreground

    Accessible.name: text
    Accessible.onPressAction: if (enabled) clicked()

    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.solid ? "white" : button.textColor
        opacity: button.enabled ? 1.0 : 0.5
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitWidth: 72
        implicitHeight: 32
        radius: 3
        color: button.solid ? (button.down ? Qt.darker(Theme.primary, 1.2) : Theme.primary)
                            : (button.down || button.hovered ? Theme.hover : Theme.surface)
        opacity: button.enabled ? 1.0 : 0.5
        border.color: button.solid ? "transparent" : Theme.border
    }
}
