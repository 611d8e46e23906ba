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
        anchors.centerIn: parent
        width: pie.innerRadius * 1.7
        spacing: 1
        readonly property var slice: pie.hoverIndex >= 0 ? pie.slices[pie.hoverIndex] : null
        UText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: parent.slice ? parent.slice.title : "使用中"
            size: 11
            color: Theme.secondary
            elide: Text.ElideRight
        }
        UText {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: Texts.format(parent.slice ? parent.slice.bytes : pie.sum)
            size: 20
            weight: Font.DemiBold
            fontSizeMode: Text.HorizontalFit
            minimumPixelSize: 12
        }
        UText {
            width: parent.width
            visible: parent.slice !== null
            horizontalAlignment: Text.AlignHCenter
            text: parent.slice ? Texts.percent(parent.slice.bytes, chart.charts.total) : ""
            size: 11
            color: Theme.secondary
        }
    }
}
