import QtQuick
import QtQuick.Controls.Basic as Basic
import TamSel

// Shows its content; while `isLoading` is set, a mask covers it with a spinner and the loading
// text beside it, and the content cannot be used meanwhile.
Item {
    id: container
    default property alias content: slot.data
    property bool isLoading: false
    property string loadingText: "加载中"

    implicitWidth: slot.childrenRect.width
    implicitHeight: slot.childrenRect.height

    Item {
        id: slot
        anchors.fill: parent
        enabled: !container.isLoading
    }

    Rectangle {
        objectName: "loadingMask"
        anchors.fill: parent
        visible: container.isLoading
        color: Qt.rgba(Theme.background.r, Theme.background.g, Theme.background.b, 0.85)

        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: (wheel) => wheel.accepted = true
        }

        Row {
            anchors.centerIn: parent
            spacing: 8
            Basic.BusyIndicator {
                objectName: "loadingIndicator"
                anchors.verticalCenter: parent.verticalCenter
                width: 32; height: 32
                running: container.isLoading
                palette.dark: Theme.primary
                Accessible.name: container.loadingText
            }
            Text {
                objectName: "loadingText"
                anchors.verticalCenter: parent.verticalCenter
                text: container.loadingText
                textFormat: Text.PlainText
                font.pixelSize: Theme.fontSize
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }
}
