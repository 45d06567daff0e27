import QtQuick
import TamSel

// The right-hand end of the main window's title bar.
Row {
    spacing: 4
    ThemeToggle {}
}
