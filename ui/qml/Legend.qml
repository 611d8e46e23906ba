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
            id: entry
            required property segmentValue segment
            objectName: "legendEntry"
            width: legend.width / legend.columns
            spacing: 6
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 3
                color: entry.segment.tiny ? Theme.alpha(Theme.text, 0.35)
                     : Theme.alpha(entry.segment.textColored ? Theme.text : entry.segment.color, entry.segment.alpha)
            }
            UText {
                text: entry.segment.title
                size: 12
                weight: Font.Medium
            }
            UText {
                text: Texts.format(entry.segment.bytes) + " · " + Texts.percent(entry.segment.bytes, legend.charts.total)
                size: 12
                color: Theme.secondary
            }
        }
    }
}
