import QtQuick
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

    // The kind's icon: a round badge of the kind's colour with its sign.
    readonly property string kindSign: kind === "Error" ? "×" : kind === "Warning" ? "!"
                                     : kind === "Success" ? "✓" : "i"
    readonly property color kindFill: Theme.solid(kind === "Error" ? "Danger" : kind === "Warning" ? "Warning"
                                                  : kind === "Success" ? "Success" : "Primary")

    implicitWidth: 320
    implicitHeight: Math.max(48, body.implicitHeight + 24)
    radius: 6
    color: light ? Theme.background : Theme.surface
    border.color: Theme.border
    Accessible.role: Accessible.AlertMessage
    Accessible.name: title !== "" ? title + "：" + text : text

    Rectangle {
        id: icon
        objectName: "noticeIcon"
        width: 20; height: 20; radius: 10
        anchors { left: parent.left; leftMargin: 12; top: body.top }
        color: card.kindFill
        Accessible.ignored: true
        Text {
            anchors.centerIn: parent
            text: card.kindSign
            textFormat: Text.PlainText
            color: Theme.onSolid
            font.pixelSize: 13
            font.bold: true
        }
    }
    Column {
        id: body
        anchors { left: icon.right; right: closeButton.left; verticalCenter: parent.verticalCenter
                  leftMargin: 10; rightMargin: 6 }
        spacing: 4
        Text {
            visible: card.title !== ""
            text: card.title
            textFormat: Text.PlainText
            font.bold: true
            color: Theme.foreground
            width: parent.width
            wrapMode: Text.Wrap
        }
        Text {
            text: card.text
            textFormat: Text.PlainText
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
