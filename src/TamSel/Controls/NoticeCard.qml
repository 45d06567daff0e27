import QtQuick
import QtQuick.Controls.Basic as Basic
import TamSel

// One notice (notification card or toast): the kind's icon, an optional title, the text and a
// close button.
Rectangle {
    id: card
    property string title
    property string text
    property string kind: "Information"
    property bool light: false
    signal closeRequested()

    readonly property color kindColor: kind === "Error" ? Theme.danger
                                     : kind === "Warning" ? Theme.warning
                                     : kind === "Success" ? Theme.success : Theme.primary
    readonly property string kindIcon: kind === "Error" ? "SemiIconClose"
                                     : kind === "Warning" ? "SemiIconMinus"
                                     : kind === "Success" ? "SemiIconSun" : "SemiIconCustomerSupport"

    implicitWidth: 320
    implicitHeight: Math.max(48, body.implicitHeight + 24)
    radius: 6
    color: light ? Theme.background : Theme.surface
    border.color: Theme.border
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title !== "" ? title + "：" + text : text

    Rectangle {
        width: 4; radius: 2
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; margins: 6 }
        color: card.kindColor
    }
    Column {
        id: body
        anchors { left: parent.left; right: closeButton.left; verticalCenter: parent.verticalCenter
                  leftMargin: 18; rightMargin: 6 }
        spacing: 4
        Text {
            visible: card.title !== ""
            text: card.title
            font.bold: true
            color: Theme.foreground
            width: parent.width
            wrapMode: Text.Wrap
        }
        Text {
            text: card.text
            color: Theme.foreground
            width: parent.width
            wrapMode: Text.Wrap
        }
    }
    IconButton {
        id: closeButton
        anchors { right: parent.right; top: parent.top; margins: 4 }
        iconName: "SemiIconClose"
        toolTipText: "关闭"
        onClicked: card.closeRequested()
    }
}
