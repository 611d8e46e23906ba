import QtQuick
import Tokiro

// The doughnut of the categories, with the hovered slice (or the total) named in its hole.
Item {
    id: chart
    required property CategoryCharts charts
    property int selected: -1
    signal picked(int category)

    PieItem {
        id: pie
        objectName: "pie"
        anchors.fill: parent
        charts: chart.charts
        selected: chart.selected
        textColor: Theme.text
        dark: Theme.dark
        onPicked: category => chart.picked(category)
    }

    Column {
        id: hole
        anchors.centerIn: parent
        width: pie.innerRadius * 1.7
        spacing: 1
        readonly property segmentValue slice: pie.hovered
        UText {
            objectName: "holeTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: hole.slice.valid ? hole.slice.title : "使用中"
            size: 11
            color: Theme.secondary
            elide: Text.ElideRight
        }
        UText {
            objectName: "holeBytes"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Texts.format(hole.slice.valid ? hole.slice.bytes : pie.sum)
            size: 20
            weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
        }
        UText {
            objectName: "holeShare"
            width: parent.width
            visible: hole.slice.valid
            horizontalAlignment: Text.AlignHCenter
            text: hole.slice.valid ? Texts.percent(hole.slice.bytes, chart.charts.total) : ""
            size: 11
            color: Theme.secondary
        }
    }
}
