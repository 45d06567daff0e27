import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import TamSel

// The first window: logo, product name and the start-up progress.
Window {
    id: window
    required property var viewModel

    width: 400
    height: 400
    title: "正在启动岚锐泊川..."
    flags: Qt.SplashScreen | Qt.FramelessWindowHint
    color: Theme.background
    // Centred on the screen.
    x: Screen.width > 0 ? Math.round((Screen.width - width) / 2) : 0
    y: Screen.height > 0 ? Math.round((Screen.height - height) / 2) : 0
    palette { highlight: Theme.solid("Primary"); midlight: Theme.border; window: Theme.background }

    GridLayout {
        anchors.centerIn: parent
        columns: 2
        rowSpacing: 0
        columnSpacing: 0

        Image {
            Layout.rightMargin: 16
            source: "qrc:/TamSel/Assets/tamsel.ico"
            sourceSize.width: 64
            Layout.preferredWidth: 64
            fillMode: Image.PreserveAspectFit
            Accessible.role: Accessible.Graphic
            Accessible.name: "岚锐泊川"
        }
        ColumnLayout {
            spacing: 2
            Text {
                text: "岚锐泊川"
                font.pixelSize: 28
                font.bold: true
                color: Theme.foreground
            }
            Text {
                text: "岚锐印社旗下产品"
                font.weight: 700
                color: Theme.foreground
            }
        }
        Basic.ProgressBar {
            objectName: "splashProgress"
            Layout.columnSpan: 2
            Layout.fillWidth: true
            Layout.topMargin: 16
            from: 0
            to: 100
            value: Math.min(window.viewModel.Progress, 100)
            Accessible.name: "启动进度"
        }
        ColumnLayout {
            Layout.columnSpan: 2
            Layout.alignment: Qt.AlignHCenter
            spacing: 0
            Text {
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 12
                text: "打印、扫描工具"
                font.pixelSize: 14
                color: Theme.foreground
            }
            Text {
                Layout.alignment: Qt.AlignHCenter
                text: "Print Scan tool"
                font.pixelSize: 14
                color: Theme.foreground
            }
        }
    }
}
