import QtQuick
import QtQuick.Controls.Basic as Basic
import TamSel

// A read-only table: click a header to sort by it (again to flip), drag a header's right edge to
// resize its column, drag a header onto another to move the column there. `columns` as in
// DataGridModel; a button column shows a button that runs the row's command.
Item {
    id: grid
    property alias columns: tableModel.columns
    property alias rows: tableModel.rows
    property string accessibleName: ""
    property real defaultColumnWidth: 140
    property var columnWidths: ({})
    // A narrow header at the start of every row, and the corner above them.
    property bool showRowHeaders: true
    readonly property real rowHeaderWidth: showRowHeaders ? 16 : 0
    readonly property real rowHeight: 36
    readonly property DataGridModel model: tableModel

    implicitWidth: 400
    implicitHeight: 240
    Accessible.role: Accessible.Table
    Accessible.name: accessibleName

    DataGridModel { id: tableModel }

    function widthOf(column) {
        const key = tableModel.columnAt(column).title;
        return columnWidths[key] ?? (tableModel.columnAt(column).width ?? defaultColumnWidth);
    }

    Row {
        id: header
        objectName: "dataGridHeader"
        x: grid.rowHeaderWidth - table.contentX
        z: 1
        Repeater {
            model: tableModel.columns.length
            delegate: Rectangle {
                id: headerCell
                required property int index
                readonly property var column: tableModel.columnAt(index)
                width: grid.widthOf(index)
                height: 34
                color: Theme.surface
                border.color: Theme.border
                Accessible.role: Accessible.ColumnHeader
                Accessible.name: column.title ?? ""
                Accessible.onPressAction: tableModel.toggleSort(index)

                Text {
                    anchors { left: parent.left; leftMargin: 8; right: parent.right; rightMargin: 12
                              verticalCenter: parent.verticalCenter }
                    elide: Text.ElideRight
                    font.bold: true
                    color: Theme.foreground
                    text: (headerCell.column.title ?? "")
                    textFormat: Text.PlainText
                          + (tableModel.sortColumn === headerCell.index
                             ? (tableModel.sortAscending ? " ▲" : " ▼") : "")
                }
                TapHandler { onTapped: tableModel.toggleSort(headerCell.index) }
                DragHandler {
                    id: mover
                    target: null
                    xAxis.enabled: true
                    yAxis.enabled: false
                    onActiveChanged: {
                        if (active)
                            return;
                        const to = header.childAt(headerCell.x + centroid.position.x, 1);
                        if (to && to !== headerCell && to.index !== undefined)
                            tableModel.moveColumn(headerCell.index, to.index);
                    }
                }
                // The resize handle on the right edge.
                Rectangle {
                    anchors { right: parent.right; top: parent.top; bottom: parent.bottom }
                    width: 6
                    color: resizer.active ? Theme.primary : "transparent"
                    HoverHandler { cursorShape: Qt.SplitHCursor }
                    DragHandler {
                        id: resizer
                        target: null
                        yAxis.enabled: false
                        property real startWidth: 0
                        onActiveChanged: if (active) startWidth = headerCell.width
                        onTranslationChanged: {
                            const widths = Object.assign({}, grid.columnWidths);
                            widths[headerCell.column.title] = Math.max(40, startWidth + translation.x);
                            grid.columnWidths = widths;
                            table.forceLayout();
                        }
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "dataGridCorner"
        visible: grid.showRowHeaders
        width: grid.rowHeaderWidth
        height: header.height
        z: 2
        color: Theme.surface
        border.color: Theme.border
    }

    Item {
        objectName: "dataGridRowHeaders"
        visible: grid.showRowHeaders
        anchors { left: parent.left; top: parent.top; bottom: parent.bottom; topMargin: header.height }
        width: grid.rowHeaderWidth
        clip: true
        Repeater {
            model: Math.max(0, table.rows)
            delegate: Rectangle {
                required property int index
                objectName: "dataGridRowHeader"
                y: index * grid.rowHeight - table.contentY
                width: grid.rowHeaderWidth
                height: grid.rowHeight
                color: Theme.surface
                border.color: Theme.border
            }
        }
    }

    TableView {
        id: table
        anchors { fill: parent; topMargin: header.height; leftMargin: grid.rowHeaderWidth }
        clip: true
        model: tableModel
        boundsBehavior: Flickable.StopAtBounds
        columnWidthProvider: (column) => grid.widthOf(column)
        Basic.ScrollBar.vertical: Basic.ScrollBar {}
        Basic.ScrollBar.horizontal: Basic.ScrollBar {}

        delegate: Rectangle {
            id: cell
            required property string display
            required property var column
            required property var rowObject
            implicitHeight: grid.rowHeight
            color: "transparent"
            border.color: Theme.border
            Accessible.role: Accessible.Cell
            Accessible.name: column.button !== undefined ? column.button : display

            // A column of its own look: the page's component, reaching the row as
            // `parent.rowObject`.
            Loader {
                readonly property var rowObject: cell.rowObject
                anchors.fill: parent
                active: cell.column.delegate !== undefined
                sourceComponent: cell.column.delegate ?? null
            }
            Text {
                visible: cell.column.button === undefined && cell.column.delegate === undefined
                anchors { fill: parent; leftMargin: 8; rightMargin: 8 }
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: cell.display
                textFormat: Text.PlainText
                // A column may ask for a text size of its own ("fontSize", in pixels).
                Binding on font.pixelSize {
                    when: cell.column.fontSize !== undefined
                    value: cell.column.fontSize ?? 0
                }
                color: Theme.foreground
            }
            Button {
                visible: cell.column.button !== undefined
                anchors.centerIn: parent
                text: cell.column.button ?? ""
                textColor: Theme.danger
                readonly property var command: cell.rowObject && cell.column.command
                                               ? cell.rowObject[cell.column.command] : null
                enabled: command ? command.canExecute : false
                Accessible.name: text
                Accessible.onPressAction: clicked()
                onClicked: if (command) command.execute()
            }
        }
    }

    Connections {
        target: tableModel
        function onColumnsChanged() { table.forceLayout() }
    }
}
