pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyfold
import Skyfold.Core

// The about box: the QR code, what the application shows and its version,
// the maker's addresses as links, and a button that closes it. The content
// scrolls only when the window is too low for it.
Dialog {
    id: dialog
    objectName: "aboutDialog"
    // Named for assistive technology; no title is shown.
    title: "О программе"
    header: null

    // The version from the application information; "Unknown" until read.
    property string version: "Unknown"

    readonly property string aboutText:
        "**Прогноз погоды на Северо-Западе РФ, республике Беларусь и республике Польша по данным сайта "
        + Links.siteName + "**\n\nВерсия " + dialog.version + "\n© 2026 Skyfold"

    // A black label and a link; the link opens through the system's handler
    // and nobody waits for it.
    component LinkRow: RichLabel {
        id: row
        required property string rowLabel
        required property string linkText
        required property string linkTarget
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignLeft
        paragraph: LinkParagraph {
            label: row.rowLabel
            linkText: row.linkText
            target: row.linkTarget
            baseFont: row.font
            baseColor: row.color
        }
        onLinkTapped: target => Links.launchUrl(target)
        // A label makes itself static text; the link is told apart on an
        // item of its own over it, which Tab reaches and Return opens.
        Accessible.ignored: true
        Item {
            objectName: "linkAccessible"
            anchors.fill: parent
            activeFocusOnTab: true
            Accessible.role: Accessible.Link
            Accessible.name: row.rowLabel + row.linkText
            function accessiblePressAction() {
                Links.launchUrl(row.linkTarget)
            }
            Keys.onReturnPressed: accessiblePressAction()
            Keys.onEnterPressed: accessiblePressAction()

            // Where the keyboard is.
            Rectangle {
                anchors.fill: parent
                anchors.margins: -2
                visible: parent.activeFocus
                color: "transparent"
                radius: 2
                border.width: 2
                border.color: Theme.primary
            }
        }
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 480, 560)
    height: Math.min(implicitHeight, parent ? parent.height - 48 : implicitHeight)
    modal: true
    // It takes the keyboard focus while it is open; the page gets it back.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 4
    bottomPadding: 20
    background: DialogFrame {}

    Flickable {
        id: scroller
        anchors.fill: parent
        implicitWidth: column.implicitWidth
        implicitHeight: column.implicitHeight
        contentWidth: width
        contentHeight: column.implicitHeight
        interactive: contentHeight > height
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        ScrollBar.vertical: ScrollBar {
            policy: scroller.interactive ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        ColumnLayout {
            id: column
            objectName: "aboutColumn"
            width: scroller.width
            spacing: 0

            Gap { size: 20 }
            Image {
                objectName: "qrCode"
                Layout.preferredWidth: 256
                Layout.preferredHeight: 256
                Layout.alignment: Qt.AlignHCenter
                source: "qrc:/assets/images/qrcode-transp.png"
                fillMode: Image.Stretch
                smooth: true
            }
            Gap { size: 20 }
            QuickText {
                objectName: "aboutText"
                Layout.fillWidth: true
                text: dialog.aboutText
            }
            Gap { size: 20 }
            LinkRow {
                objectName: "emailRow"
                rowLabel: "E-Mail: "
                linkText: Links.contactEmail
                linkTarget: "mailto:" + Links.contactEmail
            }
            LinkRow {
                objectName: "webRow"
                rowLabel: "Web-версия: "
                linkText: Links.webVersionAbout
                linkTarget: Links.webVersionAbout
            }
            LinkRow {
                objectName: "downloadRow"
                rowLabel: "Загрузить: "
                linkText: Links.downloadPageAbout
                linkTarget: Links.downloadPageAbout
            }
            Gap { size: 20 }
            DialogButton {
                objectName: "okButton"
            // Where the focus goes at each opening.
            focus: true
                Layout.alignment: Qt.AlignRight
                text: "OK"
                onClicked: dialog.close()
            }
        }
    }
}
