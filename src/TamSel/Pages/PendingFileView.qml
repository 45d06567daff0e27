import QtQuick
import QtQuick.Layouts
import TamSel

// The page "待取件": the print jobs waiting at a printer, each with a cancel button behind a
// confirmation, and hints for a job that does not show up.
Item {
    id: page
    property var viewModel: null

    PageAttachment { viewModel: page.viewModel }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Text {
            Layout.preferredHeight: 30
            text: "待打印文件列表"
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
            loadingText: "加载中..."

            DataGrid {
                objectName: "filesGrid"
                anchors { fill: parent; leftMargin: 1; topMargin: 8; rightMargin: 1; bottomMargin: 8 }
                accessibleName: "待打印文件列表"
                defaultColumnWidth: Math.max(120, width - 262 - rowHeaderWidth)
                rows: page.viewModel ? page.viewModel.Files : []
                columns: [
                    { title: "文档名", property: "document" },
                    { title: "提交时间", property: "SubmitTime", width: 150, fontSize: 12 },
                    { title: "操作", width: 110, delegate: cancelCell }
                ]
            }
        }

        Column {
            Layout.topMargin: 4
            Text {
                text: "点击打印后，文件没出现在这里？"
                font.pixelSize: 18
                color: "black"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                text: "1、请检查是否选择正确的打印机"
                font.pixelSize: 16
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                text: "2、请检查您的设备是否存在IP地址冲突"
                font.pixelSize: 16
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Component {
        id: cancelCell
        RowConfirm {
            row: parent ? parent.rowObject : null
            buttonText: "取消打印"
            title: "确定取消打印吗？"
            text: "此修改将不可逆"
            onConfirmed: row.CancelJob()
        }
    }
}
