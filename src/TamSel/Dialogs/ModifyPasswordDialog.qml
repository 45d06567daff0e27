import QtQuick
import QtQuick.Layouts
import TamSel

// The password-change dialog's content: a white card with the old and new password and a
// confirm button.
Item {
    id: view
    property var viewModel: null

    implicitWidth: card.implicitWidth
    implicitHeight: card.implicitHeight

    DialogGradient { anchors.fill: parent }

    Rectangle {
        id: card
        anchors.fill: parent
        radius: 8
        color: "#FFFFFFFF"
        implicitWidth: column.implicitWidth + 48
        implicitHeight: column.implicitHeight + 48

        ColumnLayout {
            id: column
            anchors { fill: parent; margins: 24 }
            spacing: 16

            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 8
                text: "修改密码"
                font.pixelSize: 20
                font.weight: 700
                color: "#FF1C1F23"
            }
            Text {
                text: "修改默认密码后方可登录!"
                font.pixelSize: 14
                color: "#FF008000"
            }
            FormLayout {
                Layout.fillWidth: true
                FormItem {
                    label: "旧密码"
                    labelColor: "#FF1C1F23"
                    required: true
                    TextField {
                        objectName: "oldPasswordField"
                        width: 200
                        echoMode: TextInput.Password
                        passwordCharacter: "*"
                        text: view.viewModel ? view.viewModel.OldPassword : ""
                        onTextEdited: view.viewModel.OldPassword = text
                        // A screen reader on Linux hears a password field by its placeholder only.
                        placeholderText: "旧密码"
                        Accessible.name: "旧密码"
                        Accessible.description: "旧密码"
                    }
                }
                FormItem {
                    label: "新密码"
                    labelColor: "#FF1C1F23"
                    required: true
                    TextField {
                        objectName: "newPasswordField"
                        width: 200
                        echoMode: TextInput.Password
                        passwordCharacter: "*"
                        text: view.viewModel ? view.viewModel.NewPassword : ""
                        onTextEdited: view.viewModel.NewPassword = text
                        // A screen reader on Linux hears a password field by its placeholder only.
                        placeholderText: "新密码"
                        Accessible.name: "新密码"
                        Accessible.description: "新密码"
                    }
                }
                Button {
                    objectName: "confirmButton"
                    Layout.fillWidth: true
                    text: "确定"
                    kind: "Primary"
                    enabled: view.viewModel ? view.viewModel.OK.canExecute : false
                    onClicked: view.viewModel.OK.execute()
                }
            }
        }
    }
}
