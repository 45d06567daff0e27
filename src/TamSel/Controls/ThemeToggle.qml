import QtQuick
import TamSel

// The three-state theme switch of the title bar: follow the system, light, dark, and round again.
IconButton {
    readonly property var names: ["跟随系统", "浅色", "深色"]
    readonly property var icons: ["SemiIconDesktop", "SemiIconSun", "SemiIconMoon"]
    objectName: "themeToggle"
    iconName: icons[Theme.variant]
    toolTipText: "主题：" + names[Theme.variant]
    Accessible.name: toolTipText
    onClicked: Theme.cycle()
}
