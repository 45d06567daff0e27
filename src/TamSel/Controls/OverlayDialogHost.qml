import QtQuick
import TamSel

// The window's overlay layer: each open dialog shows modally over the window, centred, with its
// title, draggable by the title, not dismissed by a click outside it. The dialog's view comes
// from the view locator and gets the dialog's view model as `viewModel`; the view model ends
// the dialog through its RequestClose.
Item {
    id: host
    property OverlayDialogHostModel model: OverlayDialogHostModel {}
    readonly property bool isModal: model.isModal
    // Toasts of the dialogs, shown above them.
    readonly property ToastHostModel toastManager: toasts.model

    anchors.fill: parent
    z: 100

    Repeater {
        id: layers
        model: host.model.dialogs
        delegate: FocusScope {
            id: layer
            required property var modelData
            required property int index
            anchors.fill: parent
            focus: true
            // Only the top dialog is in use; one opened over it covers it.
            enabled: index === layers.count - 1

            // Swallows every click and wheel turn outside the dialog.
            Rectangle {
                anchors.fill: parent
                color: Theme.isDark ? "#99000000" : "#66000000"
                MouseArea {
                    anchors.fill: parent
                    acceptedButtons: Qt.AllButtons
                    hoverEnabled: true
                    onWheel: (wheel) => wheel.accepted = true
                }
            }

            Rectangle {
                id: panel
                objectName: "overlayDialog"
                x: Math.round((layer.width - width) / 2)
                y: Math.round((layer.height - height) / 2)
                width: Math.min(layer.width - 24, Math.max(320, (content.item ? content.item.implicitWidth : notFound.implicitWidth) + 48))
                height: Math.min(layer.height - 24, titleBar.height + (content.item ? content.item.implicitHeight : notFound.implicitHeight) + 36)
                radius: 8
                color: Theme.background
                border.color: Theme.border
                Accessible.role: Accessible.Dialog
                Accessible.name: layer.modelData.title

                Item {
                    id: titleBar
                    anchors { left: parent.left; right: parent.right; top: parent.top }
                    height: 44
                    Text {
                        anchors { left: parent.left; leftMargin: 20; verticalCenter: parent.verticalCenter }
                        text: layer.modelData.title
                        textFormat: Text.PlainText
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.foreground
                    }
                    DragHandler {
                        enabled: layer.modelData.draggable
                        target: panel
                        xAxis.minimum: 0
                        xAxis.maximum: layer.width - panel.width
                        yAxis.minimum: 0
                        yAxis.maximum: layer.height - panel.height
                    }
                }

                Loader {
                    id: content
                    anchors { left: parent.left; right: parent.right; top: titleBar.bottom
                              bottom: parent.bottom; leftMargin: 24; rightMargin: 24; bottomMargin: 12 }
                    focus: true
                    onLoaded: item.forceActiveFocus()
                    Component.onCompleted: {
                        if (layer.modelData.view.toString() !== "")
                            setSource(layer.modelData.view, { viewModel: layer.modelData.viewModel });
                    }
                    Text {
                        id: notFound
                        visible: content.item === null
                        text: ViewLocator.notFoundText(layer.modelData.viewModel)
                        textFormat: Text.PlainText
                        color: Theme.foreground
                    }
                }
            }
        }
    }

    ToastHost { id: toasts; z: 1000 }
}
