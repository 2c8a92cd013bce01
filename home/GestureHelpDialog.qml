pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Skyfold

// What the touch gestures of the forecast area do.
Dialog {
    id: dialog
    objectName: "gestureHelpDialog"

    readonly property var lines: [
        "**Двойной тап по прогнозу** - убрать/показать легенду",
        "**Свайп вниз двумя пальцами** - обновить прогноз погоды",
        "**Свайп влево** - предыдущий город из списка избранных",
        "**Свайп вправо** - следующий город из списка избранных",
        "**Щипок двумя пальцами** - увеличить/уменьшить график прогноза погоды"
    ]

    component HelpLine: QuickText {
        Layout.fillWidth: true
        alignment: Text.AlignLeft
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 480, 560)
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    padding: 24
    topPadding: 4
    bottomPadding: 20
    background: DialogFrame {}

    contentItem: ColumnLayout {
        objectName: "helpColumn"
        spacing: 0

        Gap { size: 20 }
        Image {
            objectName: "infoPicture"
            Layout.preferredWidth: 64
            Layout.preferredHeight: 64
            Layout.alignment: Qt.AlignHCenter
            source: "qrc:/assets/images/info.png"
            fillMode: Image.Stretch
            smooth: true
        }
        Gap { size: 5 }
        QuickText {
            objectName: "helpTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            alignment: Text.AlignHCenter
            text: "СПАВКА ПО ЖЕСТАМ"
        }
        Gap { size: 20 }
        HelpLine { objectName: "helpLine1"; text: dialog.lines[0] }
        Gap { size: 15 }
        HelpLine { objectName: "helpLine2"; text: dialog.lines[1] }
        Gap { size: 15 }
        HelpLine { objectName: "helpLine3"; text: dialog.lines[2] }
        Gap { size: 5 }
        HelpLine { objectName: "helpLine4"; text: dialog.lines[3] }
        Gap { size: 15 }
        HelpLine { objectName: "helpLine5"; text: dialog.lines[4] }
        Gap { size: 20 }
        Button {
            objectName: "okButton"
            Layout.alignment: Qt.AlignRight
            text: "OK"
            Accessible.name: text
            onClicked: dialog.close()
        }
    }
}
