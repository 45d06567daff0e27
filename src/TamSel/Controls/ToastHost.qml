import QtQuick
import TamSel

// A window's toasts: short notices at the top centre that go after 3 s, at most 3 at once.
Item {
    id: host
    property ToastHostModel model: ToastHostModel {}

    anchors.fill: parent
    z: 210

    Column {
        anchors { top: parent.top; horizontalCenter: parent.horizontalCenter; topMargin: 40 }
        spacing: 8
        Repeater {
            model: host.model.toasts
            delegate: NoticeCard {
                required property var modelData
                objectName: "toast"
                implicitWidth: 280
                text: modelData.text
                kind: modelData.kind
                light: modelData.light
                onCloseRequested: host.model.close(modelData)
            }
        }
    }
}
