import QtQuick
import QtQuick.Controls.Basic
import TamSel

// A row's small danger button that asks before it acts: the confirmation opens below it,
// aligned with its left edge; `confirmed` follows only its confirm button.
Item {
    id: cell
    objectName: "rowConfirm"
    property var row: null
    property string buttonText
    property string title
    property string text
    signal confirmed()

    Button {
        id: button
        objectName: "rowConfirmButton"
        anchors { left: parent.left; leftMargin: 6; verticalCenter: parent.verticalCenter }
        text: cell.buttonText
        font.pixelSize: 12
        padding: 4
        Accessible.name: text
        Accessible.onPressAction: clicked()
        onClicked: confirm.open()
        contentItem: Text {
            text: button.text
            textFormat: Text.PlainText
            font: button.font
            color: "white"
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            radius: 3
            color: Theme.danger
            opacity: button.down ? 0.8 : 1
        }
    }

    ConfirmPopup {
        id: confirm
        objectName: "rowConfirmPopup"
        x: button.x
        y: button.y + button.height
        margins: 4 // stays inside the window beside a grid's last column
        title: cell.title
        text: cell.text
        onConfirmed: cell.confirmed()
    }
}
