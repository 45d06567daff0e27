import QtQuick
import TamSel

// What a list page does once its view is in a window: hands its view model the window's one
// toast manager (installing a toast host on the window when it has none yet), then activates
// the view model, which starts the page's load.
Item {
    id: attachment
    property var viewModel: null
    property bool done: false

    Component.onCompleted: Qt.callLater(attach)

    function toastHostOf(window) {
        if (!window)
            return null;
        if (window.toastManager)
            return window.toastManager;
        const children = window.contentItem.children;
        for (let i = 0; i < children.length; ++i) {
            if (children[i].objectName === "pageToastHost")
                return children[i].model;
        }
        const made = Qt.createComponent("qrc:/TamSel/Controls/ToastHost.qml")
                         .createObject(window.contentItem, { objectName: "pageToastHost" });
        return made ? made.model : null;
    }

    function attach() {
        if (done || !viewModel)
            return;
        done = true;
        const host = toastHostOf(attachment.Window.window);
        if (host)
            viewModel.attachToastHost(host);
        viewModel.Activate();
    }
}
