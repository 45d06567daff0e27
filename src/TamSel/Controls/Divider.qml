import QtQuick
import TamSel

// A thin line between groups; vertical when `vertical` is set.
Rectangle {
    property bool vertical: false
    implicitWidth: vertical ? 1 : 100
    implicitHeight: vertical ? 100 : 1
    color: Theme.border
    Accessible.role: Accessible.Separator
    Accessible.name: ""
}
