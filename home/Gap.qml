import QtQuick
import QtQuick.Layouts

// Blank room of a given height between the rows of a dialog's column.
Item {
    required property int size
    Layout.preferredHeight: size
    Layout.preferredWidth: 1
}
