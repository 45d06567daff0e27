import QtQuick
import QtQuick.Layouts
import TamSel

// The main window's content: the collapsible navigation menu on the left, the current page on
// the right. Blurred while an overlay dialog is open in the window.
Item {
    id: view
    property var viewModel: null
    // Found in the window when the view is attached; a window without one gets a new host.
    property var notificationHost: null
    property var dialogHost: null
    readonly property bool blurred: Window.window !== null && Window.window.isModal === true
    property bool attached: false

    Component.onCompleted: Qt.callLater(attach)

    function attach() {
        const window = Window.window;
        if (attached || !window || !viewModel)
            return;
        attached = true;
        if (!notificationHost) {
            notificationHost = window.notificationManager ?? null;
            if (!notificationHost) {
                const made = Qt.createComponent("qrc:/TamSel/Controls/NotificationHost.qml")
                                 .createObject(window.contentItem);
                notificationHost = made.model;
            }
        }
        if (!dialogHost)
            dialogHost = window.dialogHost ?? null;
        viewModel.attachNotificationHost(notificationHost);
        viewModel.attachDialogHost(dialogHost);
        // Loaded: ask for sign-in once when nobody is signed in.
        if (!viewModel.IsLogin)
            viewModel.ShowLogin("");
    }

    RowLayout {
        id: grid
        objectName: "mainGrid"
        anchors.fill: parent
        spacing: 0
        // The software renderer has no shader effects: there the content only fades.
        readonly property bool canBlur: GraphicsInfo.api !== GraphicsInfo.Software
        layer.enabled: view.blurred && canBlur
        layer.effect: ModalBlur {}
        opacity: view.blurred && !canBlur ? 0.35 : 1

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: menu.implicitWidth + 16
            color: Theme.surface
            border.color: Theme.border

            NavigationMenu {
                id: menu
                objectName: "menu"
                anchors { fill: parent; leftMargin: 8; topMargin: 4; rightMargin: 8; bottomMargin: 4 }
                items: view.viewModel ? view.viewModel.Menus.MenuItems : []
                // Both ways: a Binding keeps following the view model after the menu set it.
                Binding on selectedItem { value: view.viewModel ? view.viewModel.Menus.SelectedMenuItem : null }
                onSelectedItemChanged: if (view.viewModel) view.viewModel.Menus.SelectedMenuItem = selectedItem
                Binding on isCollapsed { value: view.viewModel ? view.viewModel.IsCollapsed : false }
                onIsCollapsedChanged: if (view.viewModel) view.viewModel.IsCollapsed = isCollapsed
                expandedWidth: 130

                header: Row {
                    leftPadding: 6; topPadding: 20; rightPadding: 8; bottomPadding: 8
                    spacing: 0
                    Rectangle {
                        objectName: "collapseToggle"
                        color: "transparent"
                        width: 30; height: 30
                        radius: 4
                        border.width: activeFocus ? 2 : 0
                        border.color: Theme.primary
                        activeFocusOnTab: true
                        Keys.onSpacePressed: menu.isCollapsed = !menu.isCollapsed
                        Keys.onReturnPressed: menu.isCollapsed = !menu.isCollapsed
                        Accessible.role: Accessible.Button
                        Accessible.name: menu.isCollapsed ? "展开菜单" : "收起菜单"
                        Accessible.onPressAction: menu.isCollapsed = !menu.isCollapsed
                        Image {
                            anchors.fill: parent
                            source: "qrc:/TamSel/Assets/tamsel.ico"
                            sourceSize.width: 30
                            fillMode: Image.PreserveAspectFit
                        }
                        MouseArea {
                            anchors.fill: parent
                            cursorShape: Qt.PointingHandCursor
                            onClicked: menu.isCollapsed = !menu.isCollapsed
                        }
                    }
                    Text {
                        objectName: "menuTitle"
                        visible: !menu.isCollapsed
                        leftPadding: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: "岚锐泊川"
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.foreground
                    }
                }

                footer: IconButton {
                    objectName: "footerButton"
                    width: menu.width
                    iconName: "SemiIconCustomerSupport"
                    text: view.viewModel ? view.viewModel.FooterText : ""
                    toolTipText: "反馈"
                    enabled: view.viewModel ? view.viewModel.Feedback.canExecute : false
                    onClicked: view.viewModel.Feedback.execute()
                }
            }
        }

        ViewHost {
            objectName: "contentSlot"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.leftMargin: 12
            // 36 below the window's top edge: where the window draws its own title bar, the
            // content already starts below it.
            Layout.topMargin: Math.max(0, 36 - (view.Window.window && view.Window.window.contentTopInset !== undefined
                                                ? view.Window.window.contentTopInset : 0))
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            viewModel: view.viewModel ? view.viewModel.Content : null
        }
    }
}
