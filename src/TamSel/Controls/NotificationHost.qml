import QtQuick
import TamSel

// The window's in-app notification cards, at the top right, newest at the bottom, at most
// `model.maxItems` at a time.
Item {
    id: host
    property NotificationHostModel model: NotificationHostModel {}
    // The band at the top that the cards leave free (the window's title bar).
    property real topInset: 0

    anchors.fill: parent
    z: 200

    Column {
        anchors { top: parent.top; right: parent.right; margins: 12; topMargin: host.topInset + 12 }
        spacing: 8
        Repeater {
            model: host.model.cards
            delegate: NoticeCard {
                required property var modelData
                objectName: "notificationCard"
                title: modelData.title
                text: modelData.content
                kind: modelData.kind
                onCloseRequested: host.model.close(modelData)
            }
        }
    }
}
