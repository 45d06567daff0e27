import QtQuick
import QtQuick.Layouts
import TamSel

// The sign-in dialog's content: phone and password with "remember me", the WeChat and sign-in
// buttons, and the company list that covers the form when the account has several companies.
Item {
    id: view
    property var viewModel: null
    property bool hostsAttached: false

    implicitWidth: Math.max(300, content.implicitWidth) + 48
    implicitHeight: content.implicitHeight + 48

    Component.onCompleted: {
        Qt.callLater(attachHosts);
        if (viewModel)
            viewModel.activate();
    }
    Component.onDestruction: if (viewModel) viewModel.deactivate()

    // The window's toast and notification hosts, or new ones installed on the window.
    function findHost(item, type) {
        if (!item)
            return null;
        if (item.model && item.model instanceof type)
            return item.model;
        for (let i = 0; i < item.children.length; ++i) {
            const found = findHost(item.children[i], type);
            if (found)
                return found;
        }
        return null;
    }
    function attachHosts() {
        const window = Window.window;
        if (hostsAttached || !viewModel || !window)
            return;
        hostsAttached = true;
        let toasts = window.toastManager ?? findHost(window.contentItem, ToastHostModel);
        if (!toasts)
            toasts = Qt.createComponent("qrc:/TamSel/Controls/ToastHost.qml").createObject(window.contentItem).model;
        let notifications = window.notificationManager ?? findHost(window.contentItem, NotificationHostModel);
        if (!notifications)
            notifications = Qt.createComponent("qrc:/TamSel/Controls/NotificationHost.qml").createObject(window.contentItem).model;
        viewModel.attachToastHost(toasts);
        viewModel.attachNotificationHost(notifications);
    }

    DialogGradient { anchors.fill: parent }

    GridLayout {
        id: content
        anchors { fill: parent; margins: 24 }
        columns: 1
        rowSpacing: 12

        RowLayout {
            Layout.row: 0
            Layout.fillWidth: true
            spacing: 12
            Divider { Layout.fillWidth: true }
            Text {
                objectName: "dialogHeading"
                text: "请先登录"
                font.pixelSize: 16
                font.weight: 600
                color: Theme.foreground
            }
            Divider { Layout.fillWidth: true }
        }

        Item {
            Layout.row: 1
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitWidth: Math.max(form.implicitWidth, companyLayer.implicitWidth)
            implicitHeight: Math.max(form.implicitHeight, companyLayer.implicitHeight)

            FormLayout {
                id: form
                objectName: "signInForm"
                anchors.fill: parent

                FormItem {
                    label: "手机号"
                    required: true
                    TextField {
                        objectName: "accountField"
                        width: 200
                        text: view.viewModel ? view.viewModel.Account : ""
                        onTextEdited: view.viewModel.Account = text
                        Accessible.name: "手机号"
                    }
                }
                FormItem {
                    label: "密码"
                    required: true
                    TextField {
                        objectName: "passwordField"
                        width: 200
                        echoMode: TextInput.Password
                        passwordCharacter: "*"
                        text: view.viewModel ? view.viewModel.Password : ""
                        onTextEdited: view.viewModel.Password = text
                        // A screen reader on Linux hears a password field by its placeholder only.
                        placeholderText: "密码"
                        Accessible.name: "密码"
                        Accessible.description: "密码"
                    }
                }
                FormItem {
                    label: "记住我"
                    CheckBox {
                        objectName: "rememberCheck"
                        x: 20
                        checked: view.viewModel ? view.viewModel.IsChecked : false
                        onToggled: view.viewModel.IsChecked = checked
                        Accessible.name: "记住我"
                        Accessible.onToggleAction: toggle()
                        Accessible.onPressAction: toggle()
                    }
                }
            }

            // Drawn after the form, so it lies over it.
            Rectangle {
                id: companyLayer
                objectName: "companyLayer"
                anchors.fill: parent
                visible: view.viewModel ? view.viewModel.ShowCompanyListBox : false
                implicitWidth: 240
                implicitHeight: companyColumn.implicitHeight
                color: "transparent"
                clip: true

                DialogGradient { anchors.fill: parent }

                // From the top of the layer down.
                ColumnLayout {
                    id: companyColumn
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    spacing: 8

                    ListView {
                        id: companyList
                        objectName: "companyList"
                        Layout.fillWidth: true
                        Layout.preferredHeight: Math.min(contentHeight, 160)
                        implicitHeight: Math.min(contentHeight, 160)
                        model: view.viewModel ? view.viewModel.Items : []
                        Accessible.role: Accessible.List
                        Accessible.name: "公司"
                        delegate: ItemDelegate {
                            required property string modelData
                            objectName: "company:" + modelData
                            width: companyList.width
                            text: modelData
                            highlighted: view.viewModel && view.viewModel.SelectedCompanyName === modelData
                            Accessible.role: Accessible.ListItem
                            Accessible.name: modelData
                            Accessible.onPressAction: clicked()
                            onClicked: view.viewModel.SelectedCompanyName = modelData
                        }
                    }

                    ColumnLayout {
                        objectName: "confirmStack"
                        visible: view.viewModel ? !view.viewModel.EnableWechatLogin : false
                        Button {
                            objectName: "confirmLoginButton"
                            text: "点我登录"
                            kind: "Primary"
                            enabled: view.viewModel ? view.viewModel.ConfirmLogin.canExecute : false
                            onClicked: view.viewModel.ConfirmLogin.execute()
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.row: 2
            Layout.alignment: Qt.AlignRight
            spacing: 8

            Button {
                objectName: "wechatButton"
                text: "微信扫码登录"
                textColor: "#FF006400"
                enabled: view.viewModel ? view.viewModel.EnableWechatLogin && view.viewModel.OpenWechatLoginPage.canExecute
                                        : false
                onClicked: view.viewModel.OpenWechatLoginPage.execute()
            }
            Button {
                objectName: "loginButton"
                text: "登录"
                kind: "Primary"
                enabled: view.viewModel ? view.viewModel.OK.canExecute : false
                onClicked: view.viewModel.OK.execute()
            }
        }
    }
}
