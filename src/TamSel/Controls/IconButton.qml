import QtQuick
import QtQuick.Controls.Basic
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
    ToolTip.visible: hovered && toolTipText !== ""
    ToolTip.text: toolTipText
    ToolTip.delay: 500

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
