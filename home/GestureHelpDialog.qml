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
    // Named for assistive technology; no title is shown.
    title: "Справка по жестам"
    header: null

    readonly property var lines: [
        "**Двойной тап по прогнозу** - убрать/показать легенду",
        "**Свайп вниз двумя пальцами** - обновить прогноз погоды",
        "**Свайп влево** - предыдущий город из списка избранных",
        "**Свайп вправо** - следующий город из списка избранных",
        "**Щипок двумя пальцами** - увеличить/уменьшить график прогноза погоды"
    ]
    // The same with a mouse and a keyboard.
    readonly property var desktopLines: [
        "**Двойной щелчок по прогнозу** - убрать/показать легенду",
        "**F5** или **Ctrl+R** - обновить прогноз погоды",
        "**Влево/Вправо** - предыдущий/следующий город из списка избранных",
        "**Ctrl + колесо мыши** - увеличить/уменьшить график прогноза погоды",
        "**Наведите мышь на метеограмму** или **Shift+Влево/Вправо** - значения часа, **Esc** - скрыть",
        "**PgUp/PgDn** - на 6 часов назад/вперёд, **Home/End** - первый/последний час",
        "**Ctrl+D** - добавить город в избранное или убрать из него",
        "**F10** - меню; **Вверх/Вниз** и **Enter** - выбрать строку",
        "**В выборе города** - начните набирать название"
    ]

    component HelpLine: QuickText {
        Layout.fillWidth: true
        alignment: Text.AlignLeft
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width - 80 : 480, 560)
    modal: true
    // It takes the keyboard focus while it is open; the page gets it back.
    focus: true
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
        QuickText {
            objectName: "desktopTitle"
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            alignment: Text.AlignHCenter
            text: "МЫШЬ И КЛАВИАТУРА"
        }
        Gap { size: 10 }
        Repeater {
            model: dialog.desktopLines
            HelpLine {
                required property string modelData
                objectName: "desktopLine"
                Layout.bottomMargin: 5
                text: modelData
            }
        }
        Gap { size: 15 }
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
