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
        activeFocusOnTab: true
        Accessible.role: Accessible.List
        Accessible.name: Texts.pieName
        Accessible.description: activeLabel
        Accessible.focusable: true

        // Stand-ins for the slices, so a screen reader can list them.
        Repeater {
            model: pie.partLabels
            delegate: Item {
                required property string modelData
                required property int index
                readonly property point at: pie.width > 0 ? pie.partPoint(index) : Qt.point(0, 0)
                x: at.x
                y: at.y
                width: 1
                height: 1
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData
                Accessible.selectable: true
                Accessible.selected: index === pie.activePart
            }
        }
    }
    FocusRing {
        anchors.fill: pie
        shown: pie.keyFocus
        radius: width / 2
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
            text: hole.slice.valid ? hole.slice.title : Texts.inUse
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
            text: hole.slice.valid ? Texts.percent(hole.slice.bytes, chart.charts.shareTotal) : ""
            size: 11
            color: Theme.secondary
        }
    }
}
