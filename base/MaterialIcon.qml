import QtQuick
import Skyfold.Core

// A Material icon by code point, filled or outlined.
Text {
    property string glyph
    property bool outlined: false
    property int size: 24

    text: glyph
    font.family: outlined ? Theme.outlinedIconFont : Theme.iconFont
    font.pixelSize: size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    renderType: Text.QtRendering
}
