pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import Skyfold
import Skyfold.Core

// The buttons over the page, in stacking order: menu, previous and next
// favourite, the favourite star and the red crop button.
Item {
    id: layer

    required property MyHomePageState home
    signal menuRequested()

    readonly property real screenHeight: AppState._sceenSize.height
    // A meteogram we draw has no advertising band: no crop button, and the
    // star where it goes without one.
    readonly property bool cropOffered: !AppState.adsRemoved && !layer.home.drawnSource

    // The buttons on screen, in the layer's coordinates: a drawn meteogram
    // keeps clear of them.
    readonly property var shownRects: {
        const rects = []
        for (const button of [menuButton, previousButton, nextButton, starButton, removeAdsButton]) {
            if (button.visible)
                rects.push(Qt.rect(button.x, button.y, button.width, button.height))
        }
        return rects
    }

    // Material draws a round button's circle inside insets of its own; these
    // buttons draw it on their whole box, so the insets below are the
    // visible edges. The body is Material's; its shadow is a picture, which
    // spares the first frame the layers and shader effects of Material's
    // own elevation effect.
    component Fab: RoundButton {
        id: fab
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        width: 56
        height: 56
        Material.elevation: 6
        // Qt 6.4's Press on a button reports success without pressing it
        // (see DialogButton).
        function accessiblePressAction() {
            clicked()
        }
        background: Item {
            implicitWidth: 56
            implicitHeight: 56

            ElevationShadow {
                anchors.fill: parent
                elevation: fab.Material.elevation
                radius: fab.radius
            }
            Rectangle {
                anchors.fill: parent
                radius: fab.radius
                color: !fab.enabled ? fab.Material.buttonDisabledColor
                    : fab.checked || fab.highlighted ? fab.Material.highlightedButtonColor
                    : fab.Material.buttonColor

                Rectangle {
                    anchors.fill: parent
                    radius: fab.radius
                    visible: fab.enabled && (fab.hovered || fab.visualFocus)
                    color: fab.Material.rippleColor
                }
                Rectangle {
                    anchors.fill: parent
                    radius: fab.radius
                    visible: fab.down
                    color: fab.Material.rippleColor
                }
            }
        }

        // Where the keyboard is, when it is used: the flat buttons' ring,
        // just outside the circle, since Material's own overlay is faint on
        // a coloured button.
        Rectangle {
            objectName: "focusRing"
            anchors.centerIn: parent
            width: parent.width + 8
            height: width
            radius: width / 2
            color: "transparent"
            border.width: 2
            border.color: Theme.primary
            visible: fab.visualFocus
        }
    }

    component FlatIconButton: RoundButton {
        id: flat
        property string glyph
        property bool outlined: false
        property int iconSize: 24
        property color iconColor
        property string tip
        flat: true
        Material.elevation: 0
        topInset: 0
        bottomInset: 0
        leftInset: 0
        rightInset: 0
        padding: 4
        implicitWidth: iconSize + 16
        implicitHeight: iconSize + 16
        background: Rectangle {
            radius: width / 2
            color: Qt.rgba(1, 1, 1, flat.down ? 0.8 : flat.hovered ? 0.65 : 0.5)
            // Where the keyboard is, when it is used.
            border.width: flat.visualFocus ? 2 : 0
            border.color: Theme.primary
        }
        contentItem: MaterialIcon {
            glyph: flat.glyph
            outlined: flat.outlined
            size: flat.iconSize
            color: flat.iconColor
        }
        ToolTip.visible: hovered && tip.length > 0
        ToolTip.delay: 600
        ToolTip.text: tip
        Accessible.role: Accessible.Button
        Accessible.name: tip
        // Qt 6.4's Press on a button reports success without pressing it
        // (see DialogButton).
        function accessiblePressAction() {
            clicked()
        }
    }

    Fab {
        id: menuButton
        objectName: "menuButton"
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 20
        highlighted: true
        contentItem: MaterialIcon { glyph: Theme.menu; color: "white" }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Меню"
        Accessible.name: ToolTip.text
        onClicked: layer.menuRequested()
    }

    FlatIconButton {
        id: previousButton
        objectName: "previousButton"
        visible: AppState.favoritesWalkable
        anchors.left: parent.left
        anchors.leftMargin: 30
        anchors.verticalCenter: parent.verticalCenter
        glyph: Theme.arrowCircleLeft
        outlined: true
        iconSize: 50
        iconColor: Theme.blue
        tip: "Предыдущий фаворит"
        onClicked: layer.home.catalogue.showPreviousFavorite()
    }

    FlatIconButton {
        id: nextButton
        objectName: "nextButton"
        visible: AppState.favoritesWalkable
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        glyph: Theme.arrowCircleRight
        outlined: true
        iconSize: 50
        iconColor: Theme.blue
        tip: "Следующий фаворит"
        onClicked: layer.home.catalogue.showNextFavorite()
    }

    FlatIconButton {
        id: starButton
        objectName: "starButton"
        readonly property var starIcon: AppState.cityIsFavorite ? AppState.favIconTrue : AppState.favIconFales
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: layer.cropOffered ? Math.round(layer.screenHeight / 6 + 40) : 45
        glyph: starIcon.glyph
        outlined: starIcon.outlined
        iconSize: starIcon.size
        iconColor: starIcon.color
        tip: "Избранное"
        // A toggle, so that assistive technology hears whether the city is a
        // favourite. The state says it, not the click: the binding is made
        // again after the button has flipped its own value.
        checkable: true
        checked: AppState.cityIsFavorite
        function accessibleToggleAction() {
            clicked()
        }
        onClicked: {
            layer.home.catalogue.toggleFavoriteCity()
            checked = Qt.binding(() => AppState.cityIsFavorite)
        }
    }

    Fab {
        id: removeAdsButton
        objectName: "removeAdsButton"
        visible: layer.cropOffered
        anchors.right: parent.right
        anchors.rightMargin: 16
        y: Math.round(layer.screenHeight / 18 + 20)
        Material.background: Theme.red
        contentItem: MaterialIcon { glyph: Theme.deleteForever; color: "white" }
        ToolTip.visible: hovered
        ToolTip.delay: 600
        ToolTip.text: "Убрать рекламу"
        Accessible.name: ToolTip.text
        onClicked: layer.home.removeAds()
    }
}
