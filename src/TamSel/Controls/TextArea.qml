import QtQuick
import QtQuick.Templates as T
import TamSel

// The client's text box of several lines: as the one-line box, and its placeholder wraps so a
// long example shows whole.
T.TextArea {
    id: control

    implicitWidth: Math.max(contentWidth + leftPadding + rightPadding,
                            implicitBackgroundWidth + leftInset + rightInset)
    implicitHeight: Math.max(contentHeight + topPadding + bottomPadding,
                             implicitBackgroundHeight + topInset + bottomInset,
                             placeholder.implicitHeight + topPadding + bottomPadding)
    padding: 8
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true
    font.pixelSize: Theme.fontSize
    color: control.enabled ? Theme.foreground : Theme.disabledText
    selectionColor: Theme.solid("Primary")
    selectedTextColor: Theme.onSolid
    placeholderTextColor: Theme.placeholderText

    Text {
        id: placeholder
        objectName: "placeholder"
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        text: control.placeholderText
        textFormat: Text.PlainText
        font: control.font
        color: control.placeholderTextColor
        wrapMode: Text.Wrap
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 40
        radius: Theme.radius
        color: control.hovered && !control.activeFocus ? Theme.fillHover : Theme.fill
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.primary : Theme.border
    }
}
