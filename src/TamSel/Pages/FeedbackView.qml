import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import TamSel

// The feedback page: category, description, up to five attachments, the status line, "提交"
// and "重置"; over it, after a successful submission, the QR code to subscribe to the answer.
Item {
    id: page
    property var viewModel: null

    PageAttachment { viewModel: page.viewModel }

    GridLayout {
        id: form
        anchors { fill: parent; margins: 15 }
        // Behind the QR overlay the form takes neither clicks nor the keyboard.
        enabled: !qrOverlay.visible
        columns: 2
        columnSpacing: 0
        rowSpacing: 0

        Text {
            Layout.preferredWidth: 80
            Layout.alignment: Qt.AlignVCenter
            text: "类别"
            color: Theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ComboBox {
            id: cbCategory
            objectName: "cbCategory"
            Layout.preferredWidth: 260
            Layout.topMargin: 5
            Layout.bottomMargin: 5
            model: page.viewModel ? page.viewModel.FeedbackTypes : []
            currentIndex: 0
            popup.height: Math.min(popup.contentItem.implicitHeight + popup.topPadding + popup.bottomPadding, 300)
            Accessible.name: "类别"
            // The user's choice goes to the view model, and so does the preselected first entry,
            // so a form sent untouched carries it.
            onActivated: (index) => page.viewModel.SelectedCategory = textAt(index)
            Component.onCompleted: {
                if (!page.viewModel)
                    return;
                if (page.viewModel.SelectedCategory !== "")
                    currentIndex = find(page.viewModel.SelectedCategory);
                else
                    page.viewModel.SelectedCategory = currentText;
            }
            // The view model's value moves the selection (a reset clears it).
            readonly property string selectedCategory: page.viewModel ? page.viewModel.SelectedCategory : ""
            onSelectedCategoryChanged: if (count > 0 && currentText !== selectedCategory) currentIndex = find(selectedCategory)
        }

        // The second row holds nothing.
        Item { Layout.columnSpan: 2 }

        Text {
            Layout.preferredWidth: 80
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
            text: "描述"
            color: Theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Basic.ScrollView {
            Layout.fillWidth: true
            Layout.preferredHeight: 120
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
            TextArea {
                id: txtFeedDesc
                objectName: "txtFeedDesc"
                verticalAlignment: TextEdit.AlignTop
                wrapMode: TextEdit.Wrap
                placeholderText: "请用简单的话描述您做了什么，发生了什么：例如：“我点击打印后，屏幕上没有看到我的名字，但是有显示我的文件。”"
                Accessible.name: "描述"
                onTextChanged: if (page.viewModel && page.viewModel.Description !== text) page.viewModel.Description = text
            }
        }

        Text {
            Layout.preferredWidth: 80
            Layout.alignment: Qt.AlignTop
            Layout.topMargin: 5
            text: "附件:"
            font.weight: 600
            color: Theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.topMargin: 5
            spacing: 0
            RowLayout {
                Layout.bottomMargin: 5
                spacing: 10
                Button {
                    objectName: "addAttachment"
                    text: "添加附件"
                    enabled: page.viewModel ? page.viewModel.IsSubmitEnabled && page.viewModel.AddAttachmentCommand.canExecute : false
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: page.viewModel.AddAttachmentCommand.execute()
                }
                Text {
                    objectName: "attachmentCount"
                    text: "(" + (page.viewModel ? page.viewModel.Attachments.count : 0) + " 个附件)"
                    color: "#FF808080"
                    Accessible.role: Accessible.StaticText
                    // Follows the count: a screen reader hears the text as the name.
                    Accessible.name: text
                    Accessible.description: "附件数量"
                }
            }
            Basic.ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: 100
                Layout.topMargin: 5
                Basic.ScrollBar.horizontal.policy: Basic.ScrollBar.AsNeeded
                Basic.ScrollBar.vertical.policy: Basic.ScrollBar.AlwaysOff
                contentHeight: availableHeight
                // Unlimited width: the cards stay in one row and scroll sideways.
                Row {
                    objectName: "attachmentList"
                    // Each card's margin of 5 on every side.
                    padding: 5
                    spacing: 10
                    Repeater {
                        model: page.viewModel ? page.viewModel.Attachments : null
                        delegate: Rectangle {
                            id: attachmentCard
                            // The entry's roles, named as the attachment's fields.
                            readonly property var attachment: model.attachment
                            readonly property string fileName: model.FileName
                            readonly property url preview: model.Preview
                            objectName: "attachmentCard"
                            width: cardContent.implicitWidth + 20
                            height: cardContent.implicitHeight + 20
                            border { width: 1; color: "#FFD3D3D3" }
                            radius: 5
                            color: "#FFFFFFFF"
                            Accessible.role: Accessible.ListItem
                            Accessible.name: fileName

                            RowLayout {
                                id: cardContent
                                x: 10
                                y: 10
                                spacing: 10
                                Image {
                                    Layout.preferredWidth: 50
                                    Layout.preferredHeight: 50
                                    source: attachmentCard.preview
                                    // Decoded at the size shown, not at the file's own size.
                                    sourceSize { width: 50; height: 50 }
                                    fillMode: Image.PreserveAspectFit
                                    asynchronous: true
                                }
                                Button {
                                    objectName: "removeAttachment"
                                    Layout.preferredHeight: 20
                                    Layout.preferredWidth: 24
                                    padding: 0
                                    text: "×"
                                    contentItem: Text {
                                        text: "×"
                                        color: "#FFFF0000"
                                        horizontalAlignment: Text.AlignHCenter
                                        verticalAlignment: Text.AlignVCenter
                                    }
                                    Accessible.name: text
                                    Accessible.description: "移除附件 " + attachmentCard.fileName
                                    Accessible.onPressAction: clicked()
                                    onClicked: page.viewModel.RemoveAttachmentCommand.execute(attachmentCard.attachment)
                                }
                            }
                        }
                    }
                }
            }
        }

        // The last row: the status line at the left of the second column, the buttons at the right.
        RowLayout {
            Layout.columnSpan: 2
            Layout.fillWidth: true
            spacing: 0
            Item { Layout.preferredWidth: 80 }
            Text {
                objectName: "statusMessage"
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                text: page.viewModel ? page.viewModel.StatusMessage : ""
                textFormat: Text.PlainText
                color: "#FF0000FF"
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Accessible.description: "状态"
            }
            Button {
                id: btnSubmit
                objectName: "btnSubmit"
                Layout.preferredWidth: 75
                Layout.topMargin: 10
                text: "提交"
                kind: "Primary"
                enabled: page.viewModel ? page.viewModel.IsSubmitEnabled && page.viewModel.Submit.canExecute : false
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: page.viewModel.Submit.execute()
            }
            Button {
                id: btnReset
                objectName: "btnReset"
                Layout.preferredWidth: 75
                Layout.topMargin: 10
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: "重置"
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: page.viewModel.ResetForm.execute()
            }
        }

        Item { Layout.columnSpan: 2; Layout.fillHeight: true }
    }

    // "提交" is the default button: an Enter that no control inside the page takes for itself
    // (the description takes it for a line break, the open category list for a choice) presses it.
    function pressDefault(event) {
        if (btnSubmit.enabled && !qrOverlay.visible)
            btnSubmit.clicked();
        event.accepted = true;
    }
    Keys.onReturnPressed: (event) => pressDefault(event)
    Keys.onEnterPressed: (event) => pressDefault(event)

    // The QR overlay: above the form, taking every click until "关闭" is pressed.
    Item {
        id: qrOverlay
        objectName: "qrOverlay"
        anchors.fill: parent
        z: 100
        visible: page.viewModel ? page.viewModel.ShowQrCodeDialog : false

        Rectangle {
            anchors.fill: parent
            color: "#80000000"
            MouseArea { anchors.fill: parent; acceptedButtons: Qt.AllButtons; hoverEnabled: true; onWheel: (wheel) => wheel.accepted = true }
        }
        // The card's shadow, 4 down and soft.
        Rectangle {
            anchors { fill: qrCard; topMargin: 4; bottomMargin: -8; leftMargin: -4; rightMargin: -4 }
            radius: 14
            color: "#20000000"
        }
        Rectangle {
            id: qrCard
            anchors.centerIn: parent
            width: Math.min(qrContent.implicitWidth + 40, 400)
            height: Math.min(qrContent.implicitHeight + 40, 500)
            radius: 10
            color: "#FFFFFFFF"
            ColumnLayout {
                id: qrContent
                anchors { fill: parent; margins: 20 }
                spacing: 15
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "扫码订阅反馈结果"
                    font.pixelSize: 18
                    font.weight: 700
                    color: "#FF1C1F23"
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                    text: "扫描下方小程序码，及时获取反馈处理结果"
                    color: "#FF808080"
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Image {
                    objectName: "qrImage"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 300
                    Layout.preferredHeight: 300
                    fillMode: Image.PreserveAspectFit
                    source: page.viewModel ? page.viewModel.QrCodeImage : ""
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "小程序码"
                }
                Button {
                    objectName: "closeQr"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: 100
                    text: "关闭"
                    kind: "Primary"
                    Accessible.name: text
                    Accessible.onPressAction: clicked()
                    onClicked: page.viewModel.CloseQrCodeDialog.execute()
                }
            }
        }
    }

    Binding {
        target: txtFeedDesc
        property: "text"
        value: page.viewModel ? page.viewModel.Description : ""
    }
}
