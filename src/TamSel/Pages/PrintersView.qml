import QtQuick
import QtQuick.Layouts
import TamSel

// The printers page: the user's printers with an add (or view) button per row, and on Windows
// the buttons that repair the faults which stop adding a shared printer.
Item {
    id: page
    property var viewModel: null
    // The repairs exist on Windows only; the window may draw the Windows form elsewhere too.
    readonly property bool showsRepairs: Qt.platform.os === "windows"
                                         || (Window.window !== null && Window.window.windowsForm === true)

    // A repair: a solid button of its colour class that runs its command.
    component RepairButton: Button {
        property var command: null
        enabled: command ? command.canExecute : false
        onClicked: if (command) command.execute()
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Row {
            Layout.preferredHeight: 30
            Layout.alignment: Qt.AlignLeft
            spacing: 26
            Text {
                text: "打印机列表"
                font.pixelSize: 18
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            Text {
                anchors.baseline: parent.children[0].baseline
                text: "打印时别选错哦"
                font.pixelSize: 16
                color: "#FF008000"
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        // The page's grid shows its lines between its rows.
        Divider { objectName: "pageGridLine"; Layout.fillWidth: true }

        DataGrid {
            id: myDataGrid
            objectName: "myDataGrid"
            Layout.fillWidth: true
            Layout.preferredHeight: 300
            Layout.topMargin: 8
            Layout.rightMargin: 8
            Layout.bottomMargin: 8
            accessibleName: "打印机列表"
            defaultColumnWidth: Math.max(160, width - 190 - rowHeaderWidth)
            rows: page.viewModel ? page.viewModel.Printers : []
            columns: [
                { title: "名称", property: "NameAndIP" },
                { title: "操作", width: 180, delegate: actionsCell }
            ]
        }

        // Repairs of Windows' printer-sharing faults; buttons 1 and 3 store the same guest
        // credential for the print host clicked last.
        Divider { objectName: "pageGridLine"; Layout.fillWidth: true }

        Flow {
            objectName: "repairButtons"
            Layout.fillWidth: true
            // Each button's margin of 4 on every side: 4 round the row, 8 between two buttons.
            padding: 4
            spacing: 8
            visible: page.showsRepairs
            RepairButton { text: "0x00000709"; kind: "Danger"; command: page.viewModel ? page.viewModel.Fix0x709 : null }
            RepairButton { text: "你不能访问此共享文件夹"; kind: "Warning"; command: page.viewModel ? page.viewModel.FixGroupPolicy : null }
            RepairButton { text: "弹出输入账号密码窗口"; kind: "Tertiary"; command: page.viewModel ? page.viewModel.Fix0x709 : null }
            RepairButton { text: "出现了扩展错误"; kind: "Secondary"; command: page.viewModel ? page.viewModel.FixExtendError : null }
            RepairButton { text: "0x00000bc4 找不到打印机"; kind: "Danger"; command: page.viewModel ? page.viewModel.Fix0xbcPrinterNotFound : null }
        }

        Item { Layout.fillHeight: true }
    }

    // The row's "添加" (not added yet) or "查看" (added) button.
    Component {
        id: actionsCell
        Row {
            readonly property var row: parent ? parent.rowObject : null
            readonly property var command: page.viewModel ? page.viewModel.AddPrinter : null
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            leftPadding: 4
            IconButton {
                objectName: "addButton"
                text: "添加"
                iconName: "SemiIconPlus"
                visible: row ? Converters.statusToAddVisible(row.Status) : false
                enabled: parent.command ? parent.command.canExecute : false
                onClicked: parent.command.execute(row.NameAndIP)
            }
            IconButton {
                objectName: "viewButton"
                text: "查看"
                iconName: "SemiIconEyeOpened"
                visible: row ? Converters.printerStateToView(row.Status) : false
                enabled: parent.command ? parent.command.canExecute : false
                onClicked: parent.command.execute(row.printerName)
            }
        }
    }
}
