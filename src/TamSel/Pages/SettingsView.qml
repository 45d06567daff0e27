import QtQuick
import QtQuick.Controls.Basic as Basic
import QtQuick.Layouts
import TamSel

// The page "设置": start with the computer, the two print-mode cards and the manual update check.
Item {
    id: page
    property var viewModel: null
    // The main window's light and dark card colours; the theme's own outside the main window.
    readonly property var themeResources: Window.window && Window.window.themeResources
        ? Window.window.themeResources : Theme.cardBrushes

    PageAttachment { viewModel: page.viewModel }

    // One print mode: its radio button, what it does, and its advantages and disadvantages.
    component ModeCard: Rectangle {
        id: card
        objectName: "modeCard"
        property string mode
        property alias title: radio.text
        property alias description: descriptionText.text
        // 0 keeps the theme's size.
        property int descriptionSize: 0
        property var advantages: []
        property var disadvantages: []

        // The cards' colours are fixed per theme; black reads on both dark-theme ones.
        readonly property color ink: Theme.isDark ? "#FF000000" : Theme.foreground
        radius: 8
        implicitWidth: content.implicitWidth + 20
        implicitHeight: content.implicitHeight + 20
        Layout.margins: 5
        // Both cards as wide as the wider one.
        Layout.fillWidth: true

        ColumnLayout {
            id: content
            x: 10
            y: 10
            width: card.width - 20
            spacing: 0

            RadioButton {
                id: radio
                objectName: "mode" + card.mode
                Layout.margins: 10
                textColor: card.ink
                Basic.ButtonGroup.group: optionsGroup
                enabled: page.viewModel ? page.viewModel.OptionChangedCommand.canExecute : false
                Accessible.name: text
                Accessible.onPressAction: clicked()
                Accessible.onToggleAction: clicked()
                onClicked: {
                    // A checked card gives its mode; the card being unchecked writes nothing.
                    const selected = Converters.printModeFromBool(checked, card.mode);
                    if (selected !== undefined)
                        page.viewModel.SelectedOption = selected;
                    page.viewModel.OptionChangedCommand.execute(card.mode);
                }
                // Kept as a binding element: a click does not cut the card off from the view model.
                Binding on checked {
                    value: page.viewModel ? Converters.printModeToBool(page.viewModel.SelectedOption, card.mode) : false
                }
            }
            Text {
                id: descriptionText
                Layout.fillWidth: true
                wrapMode: Text.Wrap
                color: card.ink
                Accessible.role: Accessible.StaticText
                Accessible.name: text
                Binding on font.pixelSize {
                    when: card.descriptionSize > 0
                    value: card.descriptionSize
                }
            }
            RowLayout {
                spacing: 20
                Repeater {
                    model: [{ heading: "优点：", points: card.advantages },
                            { heading: "缺点：", points: card.disadvantages }]
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.alignment: Qt.AlignTop
                        spacing: 0
                        Text {
                            text: modelData.heading
                            textFormat: Text.PlainText
                            font.pixelSize: 12
                            font.weight: 600
                            color: card.ink
                            Accessible.role: Accessible.StaticText
                            Accessible.name: text
                        }
                        Repeater {
                            model: modelData.points
                            delegate: Text {
                                required property string modelData
                                Layout.topMargin: 2
                                text: modelData
                                textFormat: Text.PlainText
                                font.pixelSize: 12
                                color: card.ink
                                Accessible.role: Accessible.StaticText
                                Accessible.name: text
                            }
                        }
                    }
                }
            }
        }
    }

    Basic.ButtonGroup { id: optionsGroup }

    ColumnLayout {
        anchors { fill: parent; leftMargin: 12; rightMargin: 12 }
        spacing: 0

        // The divider with its heading at the left.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            Text {
                text: "设置"
                font.pixelSize: 20
                color: Theme.foreground
                Accessible.role: Accessible.Heading
                Accessible.name: text
            }
            Divider { Layout.fillWidth: true }
        }

        CheckBox {
            objectName: "autoStart"
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            text: "开机启动"
            font.pixelSize: 18
            enabled: page.viewModel ? page.viewModel.AutoStartChangedCommand.canExecute : false
            Binding on checked { value: page.viewModel ? page.viewModel.AutoStart : false }
            Accessible.name: text
            Accessible.onPressAction: toggle(), clicked()
            Accessible.onToggleAction: toggle(), clicked()
            onClicked: {
                page.viewModel.AutoStart = checked;
                page.viewModel.AutoStartChangedCommand.execute(page.viewModel.AutoStart);
            }
        }

        RowLayout {
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 0
            Text {
                Layout.alignment: Qt.AlignTop
                text: "打印模式："
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            ColumnLayout {
                spacing: 0
                ModeCard {
                    mode: "Direct"
                    color: page.themeResources["CardBackgroundBrush"]
                    title: "直接打印"
                    description: "在电脑点击打印后，打印机立即开始打印"
                    advantages: ["• 操作简单"]
                    disadvantages: ["• 隐私性较低", "• 出纸口文件堆积，需要筛选出自己的文件"]
                }
                ModeCard {
                    mode: "Secure"
                    color: page.themeResources["SecurePrintBackgroundBrush"]
                    title: "安全打印"
                    description: "在打印机前扫码或刷卡，打印机才会开始打印"
                    descriptionSize: 14
                    advantages: ["• 隐私保护", "• 防止误取"]
                    disadvantages: ["• 操作稍复杂", "• 需要到现场"]
                }
            }
        }

        RowLayout {
            Layout.alignment: Qt.AlignLeft | Qt.AlignBottom
            Layout.topMargin: 10
            Layout.bottomMargin: 10
            spacing: 0
            Button {
                objectName: "checkUpdates"
                text: "检查更新"
                enabled: page.viewModel ? page.viewModel.CheckUpdates.canExecute : false
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: page.viewModel.CheckUpdates.execute()
            }
            Text {
                objectName: "versionTip"
                Layout.alignment: Qt.AlignBottom
                Layout.leftMargin: 10
                Layout.rightMargin: 10
                text: page.viewModel ? page.viewModel.VersionTip : ""
                textFormat: Text.PlainText
                font.pixelSize: 12
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.description: "版本提示"
            }
        }

        Item { Layout.fillHeight: true }
    }
}
