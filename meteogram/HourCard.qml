import QtQuick
import QtQuick.Controls
import Skyfold.Core

// The values of one hour of our meteogram: its time in bold, then a line a
// quantity. Read out by a screen reader whenever it changes while it holds
// the keyboard focus.
Rectangle {
    id: card

    // The first line is the hour, the others its values.
    property string text
    // The room beside the hour's line; the lines wrap within it.
    property real maximumWidth: 320
    readonly property real padding: 8
    // Measured apart from the wrapping labels, which would bind to their own
    // width.
    readonly property real naturalWidth: Math.max(headingSize.advanceWidth, valuesSize.implicitWidth)
                                         + 2 * padding + 1

    width: Math.min(maximumWidth, naturalWidth)
    height: heading.implicitHeight + values.implicitHeight + 2 * padding + 2
    radius: 4
    color: Theme.snackBarBackground
    opacity: 0.94

    Accessible.role: Accessible.ToolTip
    Accessible.name: card.text
    Accessible.focusable: true

    TextMetrics {
        id: headingSize
        font: heading.font
        text: heading.text
    }
    Text {
        id: valuesSize
        visible: false
        textFormat: Text.PlainText
        font: values.font
        text: values.text
    }

    Label {
        id: heading
        x: card.padding
        y: card.padding
        width: card.width - 2 * card.padding
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: card.text.split("\n")[0]
        color: "white"
        font.pixelSize: 13
        font.weight: 700
    }
    Label {
        id: values
        x: card.padding
        y: heading.y + heading.height + 2
        width: card.width - 2 * card.padding
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        text: card.text.split("\n").slice(1).join("\n")
        color: "white"
        font.pixelSize: 13
        lineHeight: 1.1
    }
}
