import QtQuick
import QtQuick.Layouts
import TamSel

// One row of a FormLayout: the label, then the field. A required field's label carries a red
// mark. Give the field the label as its Accessible.name too.
RowLayout {
    id: item
    property string label
    property bool required: false
    // The label's colour; a form on a surface of a fixed colour gives one that reads on it.
    property color labelColor: Theme.foreground
    default property alias field: slot.data

    Layout.fillWidth: true
    spacing: 8

    Row {
        Layout.preferredWidth: item.parent && item.parent.labelWidth !== undefined ? item.parent.labelWidth : 80
        layoutDirection: Qt.RightToLeft
        spacing: 2
        Text {
            objectName: "formLabel"
            text: item.label
            textFormat: Text.PlainText
            font.pixelSize: Theme.fontSize
            color: item.labelColor
        }
        Text {
            objectName: "requiredMark"
            visible: item.required
            text: "*"
            font.pixelSize: Theme.fontSize
            color: Theme.danger
        }
    }
    Item {
        id: slot
        Layout.fillWidth: true
        implicitHeight: childrenRect.height
        implicitWidth: childrenRect.width
    }
}
