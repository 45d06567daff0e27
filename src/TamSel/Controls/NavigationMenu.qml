import QtQuick
import QtQuick.Controls.Basic as Basic
import TamSel

// A side navigation menu that collapses to its icons. Each item is a menu item view model
// (MenuHeader, MenuIconName, Status, IsSeparator, ActivateCommand); a click selects the item and
// runs its command, also when it is selected already.
Item {
    id: menu
    property var items: []
    property var selectedItem: null
    property bool isCollapsed: false
    property real expandedWidth: 130
    property real collapsedWidth: 48
    property Component header
    property Component footer
    property color iconColor: Theme.grey
    property color activeIconColor: Theme.primary

    implicitWidth: isCollapsed ? collapsedWidth : expandedWidth
    implicitHeight: column.implicitHeight
    Accessible.role: Accessible.List
    Accessible.name: "导航菜单"

    Behavior on implicitWidth { NumberAnimation { duration: 120 } }

    Column {
        id: column
        anchors { left: parent.left; right: parent.right; top: parent.top }
        spacing: 2

        Loader { sourceComponent: menu.header; width: parent.width }

        Repeater {
            model: menu.items
            delegate: ItemDelegate {
                id: delegate
                required property var modelData
                readonly property var entryModel: modelData
                readonly property bool highlighted_: menu.selectedItem === entryModel
                objectName: "menuItem"
                width: column.width
                height: modelData.IsSeparator ? 9 : 36
                hoverEnabled: true
                text: entryModel ? entryModel.MenuHeader : ""
                enabled: entryModel && entryModel.ActivateCommand ? entryModel.ActivateCommand.canExecute : true
                Accessible.role: Accessible.ListItem
                Accessible.name: text
                Accessible.selected: highlighted_
                Accessible.onPressAction: clicked()
                // The entry's header as its tool tip, to its left, expanded or not.
                Basic.ToolTip {
                    objectName: "menuItemToolTip"
                    parent: delegate
                    visible: delegate.hovered && !delegate.entryModel.IsSeparator
                    delay: 300
                    text: delegate.text
                    x: -implicitWidth - 4
                    y: (delegate.height - implicitHeight) / 2
                }
                onClicked: {
                    menu.selectedItem = entryModel;
                    if (entryModel.ActivateCommand)
                        entryModel.ActivateCommand.execute();
                }
                Divider {
                    visible: delegate.entryModel.IsSeparator
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                }
                background: Rectangle {
                    visible: !delegate.entryModel.IsSeparator
                    radius: 4
                    color: delegate.highlighted_ ? Qt.rgba(menu.activeIconColor.r, menu.activeIconColor.g,
                                                           menu.activeIconColor.b, 0.12)
                                                 : (delegate.hovered ? Theme.hover : "transparent")
                }
                contentItem: Row {
                    visible: !delegate.entryModel.IsSeparator
                    spacing: 8
                    leftPadding: 6
                    PathIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16; height: 16
                        pathData: delegate.entryModel ? (Converters.iconPath(delegate.entryModel.MenuIconName) ?? "") : ""
                        color: delegate.highlighted_ ? menu.activeIconColor : menu.iconColor
                    }
                    Row {
                        visible: !menu.isCollapsed
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 4
                        Text {
                            text: delegate.text
                            textFormat: Text.PlainText
                            color: delegate.highlighted_ ? menu.activeIconColor : Theme.foreground
                            anchors.verticalCenter: parent.verticalCenter
                        }
                        Rectangle {
                            objectName: "menuTag"
                            visible: delegate.entryModel && delegate.entryModel.Status !== ""
                            anchors.verticalCenter: parent.verticalCenter
                            radius: 3
                            color: Qt.rgba(Theme.danger.r, Theme.danger.g, Theme.danger.b, 0.15)
                            width: tag.implicitWidth + 8
                            height: tag.implicitHeight + 2
                            Text {
                                id: tag
                                anchors.centerIn: parent
                                text: delegate.entryModel ? delegate.entryModel.Status : ""
                                textFormat: Text.PlainText
                                color: Theme.danger
                                font.pixelSize: 11
                            }
                        }
                    }
                }
            }
        }
    }

    Loader {
        anchors { left: parent.left; right: parent.right; bottom: parent.bottom }
        sourceComponent: menu.footer
    }
}
