import QtQuick
import QtQuick.Layouts
import TamSel

// The page "我的": the user's company and name, and the computers linked to the account, each
// with an unlink button behind a confirmation.
Item {
    id: page
    property var viewModel: null

    PageAttachment { viewModel: page.viewModel }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Column {
            Layout.fillWidth: true
            Layout.leftMargin: 1
            Text {
                objectName: "corpName"
                width: parent.width
                text: page.viewModel ? page.viewModel.CorpName : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font.pixelSize: 28
                font.weight: 700
                color: Theme.secondaryText
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                objectName: "userName"
                leftPadding: 12
                topPadding: 10
                text: page.viewModel ? page.viewModel.UserName : ""
                textFormat: Text.PlainText
                font.pixelSize: 20
                color: Theme.success
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Text {
            Layout.leftMargin: 1
            Layout.topMargin: 10
            text: "已关联设备列表"
            font.pixelSize: 18
            color: Theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }

        LoadingContainer {
            objectName: "loadingContainer"
            Layout.fillWidth: true
            Layout.fillHeight: true
            isLoading: page.viewModel ? page.viewModel.IsLoading : false
            loadingText: "正在加载..."

            DataGrid {
                objectName: "devicesGrid"
                anchors { fill: parent; leftMargin: 1; topMargin: 10; rightMargin: 8 }
                accessibleName: "已关联设备列表"
                defaultColumnWidth: Math.max(120, width - 242 - rowHeaderWidth)
                rows: page.viewModel ? page.viewModel.Devices : []
                columns: [
                    { title: "名称", property: "computerName" },
                    { title: "最后一次登录时间", property: "lastLoginTime", width: 150, fontSize: 12 },
                    { title: "操作", width: 90, delegate: unlinkCell }
                ]
            }
        }
    }

    Component {
        id: unlinkCell
        RowConfirm {
            row: parent ? parent.rowObject : null
            buttonText: "解绑"
            centred: true
            title: "确定取消关联吗？"
            text: "下次登录时将自动关联"
            onConfirmed: row.CancelComputer()
        }
    }
}
