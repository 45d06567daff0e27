import QtQuick
import TamSel

// The sign-in dialogs' background: a light-blue gradient running diagonally from the top left
// (5 %) to the bottom right (80 %), following the theme. Drawn with a turned Rectangle, which
// every scene-graph back end (the software one too) paints.
Item {
    id: area
    clip: true

    readonly property real diagonal: Math.sqrt(width * width + height * height)

    Rectangle {
        anchors.centerIn: parent
        width: area.diagonal
        height: area.diagonal
        rotation: -45
        gradient: Gradient {
            GradientStop { position: 0.05; color: Theme.isDark ? "#FF0B2A3B" : "#FFE9F7FD" }
            GradientStop { position: 0.05 + 0.75 * 0.4; color: Theme.isDark ? "#FF13506E" : "#FF95D8F8" }
            GradientStop { position: 0.05 + 0.75 * 0.9; color: Theme.isDark ? "#FF0E3C54" : "#FFC9ECFC" }
        }
    }
}
