import QtQuick
import QtQuick.Layouts

// A form: each FormItem child is one row, its label in a column of its own on the left.
ColumnLayout {
    id: form
    property real labelWidth: 80
    spacing: 12
}
