import QtQuick
import QtQuick.Controls

// A dialog's button, named by its text. Qt 6.4 answers an assistive
// technology's Press on a button as done without pressing it, so the action
// is wired here.
Button {
    Accessible.name: text
    Accessible.onPressAction: clicked()
}
