import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import TamSel

// A small confirmation beside the control that asks: a title, a text, "确定" and "取消".
// Opened with open(); says `confirmed` or `cancelled` and closes.
Basic.Dialog {
    id: popup
    property string text
    property string confirmText: "确定"
    property string cancelText: "取消"
    signal confirmed()
    signal cancelled()

    modal: false
    padding: 12
    closePolicy: Basic.Popup.CloseOnEscape | Basic.Popup.CloseOnPressOutside
    onRejected: cancelled()

    background: Rectangle {
        radius: 6
        color: Theme.background
        border.color: Theme.border
    }
    header: Text {
        visible: popup.title !== ""
        text: popup.title
        textFormat: Text.PlainText
        leftPadding: 12; topPadding: 10
        font.bold: true
        color: Theme.foreground
    }
    contentItem: ColumnLayout {
        spacing: 12
        Text {
            text: popup.text
            textFormat: Text.PlainText
            color: Theme.foreground
            wrapMode: Text.Wrap
            Layout.maximumWidth: 260
        }
        RowLayout {
            Layout.alignment: Qt.AlignRight
            spacing: 8
            Button {
                objectName: "confirmPopupCancel"
                text: popup.cancelText
                Accessible.onPressAction: clicked()
                onClicked: { popup.close(); popup.cancelled(); }
            }
            Button {
                objectName: "confirmPopupConfirm"
                text: popup.confirmText
                kind: "Primary"
                Accessible.onPressAction: clicked()
                onClicked: { popup.close(); popup.confirmed(); }
            }
        }
    }
}
