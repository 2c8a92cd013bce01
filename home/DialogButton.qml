import QtQuick
import QtQuick.Controls

// A dialog's button, named by its text. Qt 6.4 answers an assistive
// technology's Press on a button as done without pressing it; it calls this
// function instead when there is one. (A handler of the attached
// Accessible.pressAction would list Press a second time.)
Button {
    Accessible.name: text
    function accessiblePressAction() {
        clicked()
    }
    // Return presses the button that has the focus, as on the desktop.
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
}
