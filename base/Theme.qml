pragma Singleton
import QtQuick

// Colours of the light scheme seeded from Blue Grey 500, and the palette
// shades the screens name.
QtObject {
    readonly property color primary: "#116682"
    readonly property color surface: "#F6FAFD"
    readonly property color surfaceText: "#171C1F"
    readonly property color error: "#BA1A1A"

    readonly property color blue: "#2196F3"
    readonly property color red: "#F44336"
    readonly property color blueGrey: "#607D8B"
    readonly property color titleBackground: "#FEF9EE"

    readonly property string iconFont: "Material Icons"
    readonly property string outlinedIconFont: "Material Icons Outlined"
}
