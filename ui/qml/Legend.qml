import QtQuick
import Tokiro

// The bar's segments in columns of at least 270 points, the tiniest ones summed up. A plain
// grid of fixed-width cells: a grid layout whose column count changed after its entries were
// placed (the window getting its width after a record was opened) drew them over each other.
Grid {
    id: legend
    required property CategoryCharts charts
    columns: Math.max(1, Math.floor(width / 270))
    rowSpacing: 8
    columnSpacing: 0

    Repeater {
        model: legend.charts.legend
        delegate: Row {
            required property var modelData
            objectName: "legendEntry"
            width: legend.width / legend.columns
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 3
                color: modelData.tiny ? Theme.alpha(Theme.text, 0.35)
                     : Theme.alpha(modelData.textColored ? Theme.text : modelData.color, modelData.alpha)
            }
            UText {
                text: modelData.title
                size: 12
                weight: Font.Medium
            }
            UText {
                text: Texts.format(modelData.bytes) + " · " + Texts.percent(modelData.bytes, legend.charts.total)
                size: 12
                color: Theme.secondary
            }
        }
    }
}
