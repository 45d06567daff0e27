import QtQuick
import QtQuick.Layouts
import TamSel

// One row of a FormLayout: the label, then the field. Give the field the label as its
// Accessible.name too.
RowLayout {
    id: item
    property string label
    property bool required: false
    default property alias field: slot.data

    Layout.fillWidth: true
    spacing: 8

    Text {
        Layout.preferredWidth: item.parent && item.parent.labelWidth !== undefined ? item.parent.labelWidth : 80
        horizontalAlignment: Text.AlignRight
        text: (item.required ? "* " : "") + item.label
        textFormat: Text.PlainText
        color: Theme.secondaryText
    }
    Item {
        id: slot
        Layout.fillWidth: true
        implicitHeight: childrenRect.height
        implicitWidth: childrenRect.width
    }
}
