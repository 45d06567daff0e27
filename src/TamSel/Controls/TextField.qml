import QtQuick
import QtQuick.Templates as T
import TamSel

// The client's one-line text box: the theme's text on the input fill, a primary outline while it
// has the focus, the placeholder in the theme's placeholder colour.
T.TextField {
    id: control

    implicitWidth: implicitBackgroundWidth + leftInset + rightInset
                   || Math.max(contentWidth, placeholder.implicitWidth) + leftPadding + rightPadding
    implicitHeight: Math.max(implicitBackgroundHeight + topInset + bottomInset,
                             contentHeight + topPadding + bottomPadding,
                             placeholder.implicitHeight + topPadding + bottomPadding)
    padding: 6
    leftPadding: 10
    rightPadding: 10
    hoverEnabled: true
    font.pixelSize: Theme.fontSize
    color: control.enabled ? Theme.foreground : Theme.disabledText
    selectionColor: Theme.solid("Primary")
    selectedTextColor: Theme.onSolid
    placeholderTextColor: Theme.placeholderText
    verticalAlignment: TextInput.AlignVCenter

    Text {
        id: placeholder
        x: control.leftPadding
        y: control.topPadding
        width: control.width - (control.leftPadding + control.rightPadding)
        height: control.height - (control.topPadding + control.bottomPadding)
        text: control.placeholderText
        textFormat: Text.PlainText
        font: control.font
        color: control.placeholderTextColor
        verticalAlignment: control.verticalAlignment
        visible: !control.length && !control.preeditText && (!control.activeFocus || control.horizontalAlignment !== Qt.AlignHCenter)
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 32
        radius: Theme.radius
        color: control.hovered && !control.activeFocus ? Theme.fillHover : Theme.fill
        border.width: control.activeFocus ? 2 : 1
        border.color: control.activeFocus ? Theme.primary : Theme.border
    }
}
