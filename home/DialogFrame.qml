import QtQuick
import QtQuick.Controls.Material
import Skyfold.Core

// The outline of every dialog but the legend: rounded corners and a blue
// border drawn inside the edge.
Rectangle {
    color: Material.dialogColor
    radius: AppState.dlgShape.radius
    border.color: AppState.dlgShape.borderColor
    border.width: AppState.dlgShape.borderWidth
}
