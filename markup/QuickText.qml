pragma ComponentBehavior: Bound
import QtQuick
import Skyfold
import Skyfold.Core

// One paragraph of markup text (bold, italic, underline, line-through,
// colours and links). It takes its font and colour from where it is put and
// parses its text anew whenever the text or that style changes.
Item {
    id: root

    // The markup.
    property string text
    // A Text.Align* value; unset means the start of the reading direction.
    property var alignment

    readonly property alias label: label
    readonly property alias paragraph: content

    implicitWidth: label.implicitWidth
    implicitHeight: label.implicitHeight

    RichLabel {
        id: label
        objectName: "quickTextLabel"
        width: root.width
        height: root.height
        horizontalAlignment: root.alignment
        paragraph: MarkupParagraph {
            id: content
            markup: root.text
            baseFont: label.font
            baseColor: label.color
        }
        onLinkTapped: target => MarkupLinks.launch(target)
    }
}
