import QtQuick
import QtQuick.Layouts
import TamSel

// The scan page: how to scan at a company printer, the button that opens the scan folder, and
// the note on the desktop shortcut to it.
Item {
    id: page
    property var viewModel: null

    component Step: Text {
        Layout.margins: 8
        Layout.fillWidth: true
        font.pixelSize: 16
        color: Theme.secondaryText
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: steps.implicitHeight
            color: "#A7F0F8FF"
            ColumnLayout {
                id: steps
                width: parent.width
                spacing: 0
                Text {
                    Layout.margins: 10
                    text: "怎么扫描电子版？"
                    font.pixelSize: 20
                    font.weight: 700
                    color: Theme.secondaryText
                    Accessible.role: Accessible.Heading
                    Accessible.name: text
                }
                Step { text: "1、登录泊川客户端 ✔" }
                Step { text: "2、带上文件，前往打印机" }
                Step { objectName: "wrappingStep"; text: "3、点击打印机面板中的扫描，按需设置颜色、格式、DPI等"; wrapMode: Text.Wrap }
                Step { text: "4、点击文件夹，选择自己的名字。点击开始" }
                Step { text: "5、等待提示完成后，回到工位，点击下方按钮" }
            }
        }

        Button {
            objectName: "openFolderButton"
            Layout.alignment: Qt.AlignHCenter | Qt.AlignTop
            Layout.topMargin: 20
            Layout.preferredWidth: 300
            Layout.preferredHeight: 60
            Layout.fillHeight: false
            text: "打开扫描文件夹"
            font.pixelSize: 18
            enabled: page.viewModel ? page.viewModel.OpenFolder.canExecute : false
            Accessible.name: text
            Accessible.onPressAction: clicked()
            onClicked: page.viewModel.OpenFolder.execute()
        }

        Item { Layout.fillHeight: true }

        Text {
            objectName: "shortcutNote"
            Layout.margins: 10
            visible: page.viewModel ? page.viewModel.ShowWindowsShortcut : false
            text: "已自动在桌面创建快捷方式“扫描文件夹”"
            font.pixelSize: 16
            font.weight: 700
            color: Theme.secondaryText
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
