import QtQuick
import QtQuick.Controls.Basic
import TamSel

// Shows its content, dimmed under a spinning indicator while `isLoading` is set; the content
// cannot be used meanwhile.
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
        opacity: container.isLoading ? 0.4 : 1
        enabled: !container.isLoading
    }

    BusyIndicator {
        objectName: "loadingIndicator"
        anchors.centerIn: parent
        running: container.isLoading
        visible: container.isLoading
        Accessible.name: container.loadingText
    }
    MouseArea {
        anchors.fill: parent
        visible: container.isLoading
        acceptedButtons: Qt.AllButtons
    }
}
