pragma ComponentBehavior: Bound
import QtQuick
import Skyfold
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Templates as T
import QtQuick.Window
import Skyfold.Core

// The only screen: the title line, the forecast area and, in landscape, the
// legend panel at the left; the floating buttons lie over the whole page.
Page {
    id: page

    required property MyHomePageState home

    // The update notice and other short messages at the bottom of the page;
    // the snack bar is made when the first one comes.
    function showSnackBar(text: string, durationMs: int) {
        if (!snackLoader.item)
            snackLoader.setSource("SnackBar.qml", { page: page })
        const bar = snackLoader.item as SnackBar
        bar.show(text, durationMs)
    }

    background: Rectangle { color: Theme.blue }
    // No part of what assistive technology tells: it would announce a page
    // as a tab, and the window carries the name.
    Accessible.ignored: true

    // The window's size in logical pixels; a resize reports it once, after
    // both sides have settled.
    readonly property size screenSize: Qt.size(Window.width, Window.height)
    function reportScreenSize() {
        page.home.setScreenSize(screenSize.width, screenSize.height)
    }
    // Both sides of a resize settle within one pass of the event loop.
    onScreenSizeChanged: screenSizeSettled.restart()
    Timer {
        id: screenSizeSettled
        interval: 0
        onTriggered: page.reportScreenSize()
    }

    // A meteogram we draw is drawn for the forecast area and kept clear of
    // the floating buttons over it: their rectangles in the area's
    // coordinates. A resize is reported once it has settled.
    readonly property var forecastCanvas: {
        const left = mainColumn.x + forecastArea.x
        const top = mainColumn.y + forecastArea.y
        return {
            width: forecastArea.width,
            height: forecastArea.height,
            covered: floatingButtons.shownRects.map(r => Qt.rect(r.x - left, r.y - top, r.width, r.height))
        }
    }
    property size reportedCanvasSize
    function reportForecastCanvas() {
        page.reportedCanvasSize = Qt.size(forecastCanvas.width, forecastCanvas.height)
        page.home.setForecastCanvas(forecastCanvas.width, forecastCanvas.height, forecastCanvas.covered)
    }
    // A button that comes or goes (the favourite arrows as the preferences
    // arrive) counts at once, so that a retrieval starting now draws around
    // it, even while a passing size of the start-up layout is settling.
    onForecastCanvasChanged: {
        if (forecastCanvas.width === reportedCanvasSize.width
                && forecastCanvas.height === reportedCanvasSize.height) {
            forecastCanvasSettled.stop()
            reportForecastCanvas()
        } else {
            forecastCanvasSettled.restart()
        }
    }
    Timer {
        id: forecastCanvasSettled
        interval: 100
        onTriggered: page.reportForecastCanvas()
    }

    Component.onCompleted: {
        reportScreenSize()
        reportForecastCanvas()
        page.home.startOfLife()
    }

    // The page is the scaffold the application's short messages go to while
    // it exists.
    Connections {
        target: AppState._scaffoldKey
        function onSnackBarRequested(text: string, durationMs: int) {
            page.showSnackBar(text, durationMs)
        }
    }

    // A refresh that failed leaves the earlier picture on screen: say so.
    // A sideways swipe walks the favourites as the side buttons do.
    Connections {
        target: page.home.forecast
        function onRefreshFailed(message: string) {
            page.showSnackBar(message, 4000)
        }
        function onFavoriteStepRequested(step: int) {
            if (!AppState.favoritesWalkable)
                return
            if (step < 0)
                page.home.catalogue.showPreviousFavorite()
            else
                page.home.catalogue.showNextFavorite()
        }
    }

    // A favourite added or removed, by the star, Ctrl+D or the menu, is said
    // in words to a screen reader; the star shows it.
    Announcer {
        id: favoriteNotice
        objectName: "favoriteNotice"
    }
    Connections {
        target: page.home.catalogue
        function onFavoriteToggled(favorite: bool) {
            favoriteNotice.announce(favorite ? "Добавлено в избранное" : "Удалено из избранного")
        }
    }

    // A double tap on the forecast hides the legend beside it, or shows it
    // again.
    property bool legendHidden: false

    // The legend panel and the main column side by side, placed by anchors:
    // the page needs no layout engine of its own.
    //
    // The legend beside the forecast, in landscape only; its viewer is made
    // while it is shown, so that a portrait start neither builds it nor
    // decodes its picture. (A Repeater, since a Loader cannot make a bound
    // component in Qt 6.4.)
    Item {
        id: legendPanel
        objectName: "legendPanel"
        visible: page.home.isLandscape && !page.legendHidden
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        // one share of four in landscape, on a whole device pixel so the
        // forecast beside it is not blended with its neighbour column
        width: visible ? Math.round(page.width / 4 * Screen.devicePixelRatio) / Screen.devicePixelRatio : 0

        Repeater {
            model: legendPanel.visible ? 1 : 0

            ZoomableViewer {
                objectName: "legendViewer"
                width: legendPanel.width
                height: legendPanel.height
                maxScale: 2
                resetSerial: page.home.buildSerial

                Image {
                    anchors.fill: parent
                    Accessible.role: Accessible.Graphic
                    Accessible.name: "Легенда метеограммы"
                    source: "qrc:/assets/images/leg_um_ru_cbase_256.png"
                    fillMode: Image.Stretch
                    smooth: true
                    mipmap: true
                }
            }
        }
    }

    Item {
        id: mainColumn
        objectName: "mainColumn"
        anchors.left: legendPanel.right
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom

        Rectangle {
            id: titleLine
            objectName: "titleLine"
            width: parent.width
            color: Theme.titleBackground
            // Whole device pixels, so that the forecast below starts on a
            // pixel row and is not blended with its neighbour.
            height: Math.ceil((titleText.implicitHeight + 12) * Screen.devicePixelRatio)
                    / Screen.devicePixelRatio

            Label {
                id: titleText
                objectName: "titleText"
                anchors.centerIn: parent
                width: parent.width - 16
                horizontalAlignment: Text.AlignHCenter
                elide: Text.ElideRight
                color: Theme.blue
                // A stored name is data, never markup.
                textFormat: Text.PlainText
                text: "Прогноз на 48 часов для г. " + AppState.cityName
            }
        }

        ForecastArea {
            id: forecastArea
            objectName: "forecastArea"
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: titleLine.bottom
            anchors.bottom: parent.bottom
            visible: page.home.forecastShown
            view: page.home.forecast
            // Shown at start, it takes the keyboard focus, so that a screen
            // reader tells the place and the forecast first.
            onVisibleChanged: {
                if (visible && (!Window.activeFocusItem || Window.activeFocusItem === Window.contentItem))
                    takeFocus()
            }
            onDoubleTapped: {
                if (page.home.isLandscape)
                    page.legendHidden = !page.legendHidden
            }
        }
    }

    FloatingButtons {
        id: floatingButtons
        objectName: "floatingButtons"
        anchors.fill: parent
        home: page.home
        onMenuRequested: page.showMenu(false)
    }

    // The dialogs are loaded from their own files when first needed, so that
    // neither their QML nor the controls they use are read before the first
    // frame.
    Loader { id: menuLoader }
    Loader { id: chooserLoader }
    Loader {
        id: aboutLoader
        onLoaded: (item as AboutDialog).version = Qt.binding(() => page.home.appInfo.version)
    }
    Loader { id: helpLoader }
    Loader { id: legendLoader }

    function ensureLoaded(loader: Loader) {
        if (loader.item)
            return
        if (loader === menuLoader)
            loader.setSource("MainMenuDialog.qml", { commands: page.home.menu })
        else if (loader === chooserLoader)
            loader.setSource("CityChooser.qml", { model: page.home.chooser })
        else if (loader === aboutLoader)
            loader.setSource("AboutDialog.qml")
        else if (loader === helpLoader)
            loader.setSource("GestureHelpDialog.qml")
        else
            loader.setSource("LegendDialog.qml")
    }
    function openDialog(loader: Loader) {
        ensureLoaded(loader)
        const dialog = loader.item as T.Popup
        dialog.open()
    }
    function showMenu(byKeyboard: bool) {
        ensureLoaded(menuLoader)
        const menu = menuLoader.item as MainMenuDialog
        menu.show(byKeyboard)
    }
    function isShown(loader: Loader): bool {
        const dialog = loader.item as T.Popup
        return dialog !== null && dialog.visible
    }

    Connections {
        target: page.home.menu
        function onLegendRequested() { page.openDialog(legendLoader) }
        function onInfoRequested() { page.openDialog(helpLoader) }
        function onAboutRequested() { page.openDialog(aboutLoader) }
    }
    Connections {
        target: page.home.chooser
        function onOpened() {
            page.ensureLoaded(chooserLoader)
            // A city chosen in the menu by keyboard is chosen in the chooser
            // the same way: its current row is marked from the start.
            const chooser = chooserLoader.item as CityChooser
            const menu = menuLoader.item as MainMenuDialog
            chooser.keyboardUsed = menu !== null && menu.keyboardUsed
            chooser.show()
        }
    }

    // Keyboard equivalents of the gestures and buttons; dialogs take the
    // keys while they are open.
    readonly property bool dialogOpen: isShown(menuLoader) || isShown(chooserLoader) || isShown(aboutLoader)
                                       || isShown(helpLoader) || isShown(legendLoader)
    Shortcut {
        sequences: ["F5", "Ctrl+R"]
        enabled: !page.dialogOpen
        onActivated: page.home.refresh()
    }
    Shortcut {
        sequences: ["F10", "Menu"]
        enabled: !page.dialogOpen
        onActivated: page.showMenu(true)
    }
    Shortcut {
        sequence: "Left"
        enabled: !page.dialogOpen && AppState.favoritesWalkable
        onActivated: page.home.catalogue.showPreviousFavorite()
    }
    Shortcut {
        sequence: "Right"
        enabled: !page.dialogOpen && AppState.favoritesWalkable
        onActivated: page.home.catalogue.showNextFavorite()
    }
    Shortcut {
        sequence: "Ctrl+D"
        enabled: !page.dialogOpen
        onActivated: page.home.catalogue.toggleFavoriteCity()
    }
    // The card of one hour of a drawn meteogram: Left and Right are the
    // favourites', so the hours go with Shift.
    readonly property bool hourKeys: !dialogOpen && forecastArea.visible && forecastArea.hasHours
    Shortcut {
        sequence: "Shift+Left"
        enabled: page.hourKeys
        onActivated: forecastArea.stepHour(-1)
    }
    Shortcut {
        sequence: "Shift+Right"
        enabled: page.hourKeys
        onActivated: forecastArea.stepHour(1)
    }
    Shortcut {
        sequence: "PgUp"
        enabled: page.hourKeys
        onActivated: forecastArea.stepHour(-6)
    }
    Shortcut {
        sequence: "PgDown"
        enabled: page.hourKeys
        onActivated: forecastArea.stepHour(6)
    }
    Shortcut {
        sequence: "Home"
        enabled: page.hourKeys
        onActivated: forecastArea.showHourByKeys(0)
    }
    Shortcut {
        sequence: "End"
        enabled: page.hourKeys
        onActivated: forecastArea.showHourByKeys(page.home.forecast.hourCount - 1)
    }
    Shortcut {
        sequence: "Escape"
        enabled: !page.dialogOpen && forecastArea.hourShown
        onActivated: forecastArea.hideHour()
    }

    Loader { id: snackLoader }
}
