import QtQuick
import QtQuick.Controls.Basic as Basic
import TamSel

// A borderless button with an icon from the icon dictionary and an optional text.
Button {
    id: button
    property string iconName
    property string toolTipText
    property color iconColor: Theme.secondaryText

    flat: true
    hoverEnabled: true
    padding: 6
    font.weight: Font.Normal
    Accessible.name: text !== "" ? text : toolTipText
    Accessible.onPressAction: clicked()
    Basic.ToolTip.visible: hovered && toolTipText !== ""
    Basic.ToolTip.text: toolTipText
    Basic.ToolTip.delay: 500

    contentItem: Row {
        spacing: 6
        PathIcon {
            anchors.verticalCenter: parent.verticalCenter
            pathData: Converters.iconPath(button.iconName) ?? ""
            color: button.iconColor
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: button.text
            textFormat: Text.PlainText
            color: Theme.foreground
            font: button.font
        }
    }
    background: Rectangle {
        radius: 4
        color: button.down ? Theme.border : (button.hovered ? Theme.hover : "transparent")
    }
}
