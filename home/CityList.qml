import QtQuick

// The chooser's list: it holds the keyboard mark, where its rows can read it.
ListView {
    // The current row is marked once the keyboard is in use.
    property bool keyboardUsed: false
}
