import QtQuick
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
    // Centred in its cell rather than at its left edge.
    property bool centred: false
    signal confirmed()

    Button {
        id: button
        objectName: "rowConfirmButton"
        anchors.verticalCenter: parent.verticalCenter
        x: cell.centred ? Math.round((cell.width - width) / 2) : 6
        text: cell.buttonText
        kind: "Danger"
        font.pixelSize: Theme.smallFontSize
        padding: 4
        leftPadding: 8
        rightPadding: 8
        onClicked: confirm.open()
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
