import QtQuick
import TamSel

// A drawing from the icon dictionary (SVG path data on a 24 by 24 grid), filled in one colour.
Canvas {
    id: icon
    property var pathData: ""
    property color color: Theme.foreground

    implicitWidth: 16
    implicitHeight: 16
    Accessible.ignored: true

    onPathDataChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        if (!pathData)
            return;
        ctx.scale(width / 24, height / 24);
        ctx.fillRule = Qt.OddEvenFill;
        ctx.fillStyle = icon.color;
        ctx.path = pathData;
        ctx.fill();
    }
}
