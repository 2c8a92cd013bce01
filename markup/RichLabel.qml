pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Material
import Skyfold.Core

// A paragraph of styled runs shown as escaped rich text: wrapped at the
// available width, no line limit, overflow clipped. The pointer turns into a
// hand over a link, and a tap on a link reports the link's target.
Label {
    id: label

    // A MarkupParagraph or a LinkParagraph.
    property RunParagraph paragraph

    signal linkTapped(string target)

    text: label.paragraph ? label.paragraph.richText : ""
    textFormat: Text.RichText
    wrapMode: Text.Wrap
    clip: true
    linkColor: Theme.blue
    Accessible.name: label.paragraph ? label.paragraph.plainText : ""

    onLinkActivated: function (link) {
        const target = label.paragraph ? label.paragraph.targetFor(link) : ""
        if (target !== "")
            label.linkTapped(target)
    }

    HoverHandler {
        id: hover
        cursorShape: hover.hovered && label.linkAt(hover.point.position.x, hover.point.position.y) !== ""
                     ? Qt.PointingHandCursor : undefined
    }
}
