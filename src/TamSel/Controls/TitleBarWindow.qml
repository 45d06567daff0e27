import QtQuick
import TamSel

// A window with a title bar of its own: on Windows it draws the title, the caption buttons
// (minimise and close) and takes the place of the system's decorations; elsewhere the system
// decorates the window and the bar only carries the extra content at its right. The overlay
// dialog host lies over the content below the bar, so the bar stays usable while a dialog is
// open; the window is modal meanwhile.
Window {
    id: window
    default property alias content: contentArea.data
    property alias rightContent: rightSlot.data
    // The Windows form: the window draws its own title bar instead of the system's. Tests and
    // screenshots switch it on elsewhere.
    property bool windowsForm: Qt.platform.os === "windows"
    readonly property bool drawsOwnTitleBar: windowsForm
    // The height of the bar; nothing of the window's own (dialogs, cards) lies over it.
    readonly property real captionHeight: titleBar.height
    // How far below the window's inner top edge the content starts.
    readonly property real contentTopInset: drawsOwnTitleBar ? titleBar.height : 0
    readonly property OverlayDialogHostModel dialogHost: overlay.model
    readonly property bool isModal: overlay.isModal
    // The toasts of the overlay dialogs (the sign-in dialog's notices).
    readonly property ToastHostModel overlayToastManager: overlay.toastManager
    property color borderColor: "#FFD6A5"
    property int borderWidth: 2

    flags: drawsOwnTitleBar ? (Qt.Window | Qt.FramelessWindowHint | Qt.WindowMinimizeButtonHint)
                            : (Qt.Window | Qt.WindowTitleHint | Qt.WindowSystemMenuHint
                               | Qt.WindowMinimizeButtonHint | Qt.WindowCloseButtonHint)
    color: Theme.background
    // The stock pieces that are not the client's own controls (tool tips, scroll bars, the
    // busy spinner) take their colours from the window's palette.
    palette {
        window: Theme.background; windowText: Theme.foreground
        base: Theme.fill; text: Theme.foreground; alternateBase: Theme.surface
        button: Theme.fill; buttonText: Theme.foreground
        highlight: Theme.solid("Primary"); highlightedText: Theme.onSolid
        toolTipBase: Theme.surface; toolTipText: Theme.foreground
        placeholderText: Theme.placeholderText
        light: Theme.surface; midlight: Theme.border; mid: Theme.grey; dark: Theme.secondaryText
        shadow: Theme.border
    }

    Item {
        id: frame
        anchors.fill: parent
        anchors.margins: window.borderWidth
        // Above the dialog layer: the caption buttons and the bar's own content stay usable.
        z: 150

        Item {
            id: titleBar
            objectName: "titleBar"
            // Without a title of its own the bar only covers its buttons, so it never sits on
            // top of the content's controls.
            anchors { right: parent.right; top: parent.top }
            width: window.drawsOwnTitleBar ? parent.width : buttons.width + 8
            height: 36
            z: 1

            DragHandler {
                enabled: window.drawsOwnTitleBar
                target: null
                onActiveChanged: if (active) window.startSystemMove()
            }
            Text {
                visible: window.drawsOwnTitleBar
                anchors { left: parent.left; leftMargin: 12; verticalCenter: parent.verticalCenter }
                text: window.title
                textFormat: Text.PlainText
                color: Theme.foreground
            }
            Row {
                id: buttons
                anchors { right: parent.right; rightMargin: 4; verticalCenter: parent.verticalCenter }
                spacing: 2
                Row { id: rightSlot; anchors.verticalCenter: parent.verticalCenter }
                IconButton {
                    objectName: "minimiseButton"
                    visible: window.drawsOwnTitleBar
                    iconName: "SemiIconMinus"
                    toolTipText: "最小化"
                    onClicked: window.showMinimized()
                }
                IconButton {
                    objectName: "closeButton"
                    visible: window.drawsOwnTitleBar
                    iconName: "SemiIconClose"
                    toolTipText: "关闭"
                    onClicked: window.close()
                }
            }
        }


        // The resize grip, drawn on Linux only.
        Item {
            visible: Qt.platform.os === "linux"
            width: 14; height: 14
            anchors { right: parent.right; bottom: parent.bottom }
            z: 2
            Canvas {
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d");
                    ctx.strokeStyle = Theme.grey;
                    ctx.lineWidth = 1;
                    for (let i = 4; i <= 12; i += 4) {
                        ctx.moveTo(width, height - i);
                        ctx.lineTo(width - i, height);
                    }
                    ctx.stroke();
                }
            }
            DragHandler {
                target: null
                onActiveChanged: if (active) window.startSystemResize(Qt.RightEdge | Qt.BottomEdge)
            }
        }
    }

    Item {
        id: contentArea
        anchors.fill: parent
        anchors.margins: window.borderWidth
        // Behind an open dialog nothing takes clicks or keyboard focus.
        enabled: !overlay.isModal
        anchors.topMargin: window.borderWidth + (window.drawsOwnTitleBar ? titleBar.height : 0)
    }

    Rectangle {
        anchors.fill: parent
        color: "transparent"
        border.color: window.borderColor
        border.width: window.borderWidth
        z: 90
    }

    OverlayDialogHost {
        id: overlay
        anchors.topMargin: window.drawsOwnTitleBar ? window.borderWidth + titleBar.height : 0
    }
}
