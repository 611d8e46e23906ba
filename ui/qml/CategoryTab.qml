import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// The doughnut and the list of categories; beside them the largest items of the chosen one.
RowLayout {
    id: tab
    required property Model model
    required property CategoryCharts charts
    readonly property int current: view.current
    // Where the keys go when the tab replaces the one that had them.
    readonly property Item keyTarget: itemList
    // A category row's height with its share line, and the list's spacing.
    readonly property real rowHeight: rowProbe.implicitHeight + 2
    spacing: 0

    // A category picked in the doughnut may have its row scrolled out of sight.
    function revealCurrent() {
        for (let i = 0; i < categoryRows.count; ++i) {
            const row = categoryRows.itemAt(i)
            if (!row || row.segment.category !== tab.current)
                continue
            const flick = categoryScroll.contentItem
            const top = row.mapToItem(flick.contentItem, 0, 0).y
            if (top < flick.contentY)
                flick.contentY = top
            else if (top + row.height > flick.contentY + flick.height)
                flick.contentY = top + row.height - flick.height
            return
        }
    }
    onCurrentChanged: Qt.callLater(revealCurrent)

    // Up and Down on the category list pick the neighbour and keep the keys on it.
    function pickRow(index) {
        if (index < 0 || index >= categoryRows.count) return
        tab.model.category = tab.charts.categorySegments.at(index).category
        categoryRows.itemAt(index).forceActiveFocus()
    }

    CategoryView {
        id: view
        model: tab.model
        charts: tab.charts
        fallbackColor: Theme.secondary
    }

    // The switch and the doughnut above the rows; in a window too short for four whole rows
    // under a doughnut that still reads, beside them, so that the rows keep the height.
    Item {
        id: categoryPane
        objectName: "categoryPane"
        readonly property real rowsWidth: 300
        readonly property real chartTop: 6 + 2 + basisSwitch.height + 2
        // The rows' room: four rows with their spacing, the gap above them and the one below.
        readonly property real fourRows: 2 + 4 * tab.rowHeight + 8
        readonly property real stackedPie: Math.min(250, height - chartTop - 6 - fourRows)
        readonly property bool stacked: stackedPie >= 110
        readonly property real chartWidth: stacked ? rowsWidth : basisSwitch.implicitWidth + 24
        Layout.preferredWidth: stacked ? rowsWidth : chartWidth + 270
        Layout.fillHeight: true

        // A row's height as drawn, for the room the rows keep.
        SizeRow {
            id: rowProbe
            visible: false
            title: "0"
            detail: "0"
            announce: false
        }

        TabPicker {
            id: basisSwitch
            objectName: "basisSwitch"
            x: (categoryPane.chartWidth - width) / 2
            y: 8
            shortcuts: false
            name: Texts.basisName
            titles: Texts.basisTitles
            enabled: !tab.charts.basisFixed
            opacity: enabled ? 1 : 0.5
            selection: tab.charts.shownBasis
            onPicked: index => {
                tab.charts.basis = index
                Settings.setValue("categoryBasis", index === CategoryCharts.Place ? "place" : "disk")
            }
        }
        PieChart {
            // Beside the rows the doughnut sits in the middle of the height below the switch.
            readonly property real room: categoryPane.height - categoryPane.chartTop - 8
            x: 8
            y: categoryPane.stacked ? categoryPane.chartTop : categoryPane.chartTop + Math.max(0, (room - height) / 2)
            width: categoryPane.chartWidth - 16
            height: categoryPane.stacked ? categoryPane.stackedPie : Math.max(0, Math.min(width, room, 170))
            charts: tab.charts
            selected: tab.current
            onPicked: category => tab.model.category = category
        }

        ScrollView {
            id: categoryScroll
            objectName: "categoryList"
            x: categoryPane.stacked ? 0 : categoryPane.chartWidth
            y: categoryPane.stacked ? categoryPane.chartTop + categoryPane.stackedPie + 6 : 0
            width: categoryPane.stacked ? categoryPane.rowsWidth : categoryPane.width - x
            height: categoryPane.height - y
            clip: true
            contentWidth: availableWidth
            ScrollBar.vertical.policy: Theme.animated ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff

            ColumnLayout {
                width: categoryScroll.availableWidth
                spacing: 2
                // Beside the doughnut the first row lines up with the switch.
                Item { Layout.preferredHeight: categoryPane.stacked ? 0 : 6 }
                Repeater {
                    id: categoryRows
                    model: tab.charts.categorySegments
                    delegate: Rectangle {
                        id: categoryRow
                        required property segmentValue segment
                        required property int index
                        readonly property bool current: segment.category === tab.current
                        objectName: "categoryRow" + segment.segmentId
                        // One Tab stop for the list: the chosen category's row.
                        activeFocusOnTab: current
                        Accessible.role: Accessible.ListItem
                        Accessible.name: Texts.itemLabel(segment.title, segment.bytes, sizeRow.detail)
                        Accessible.focusable: true
                        Accessible.selectable: true
                        Accessible.selected: current
                        Accessible.onPressAction: tab.model.category = segment.category
                        Keys.onUpPressed: tab.pickRow(index - 1)
                        Keys.onDownPressed: tab.pickRow(index + 1)
                        Keys.onSpacePressed: tab.model.category = segment.category
                        Keys.onReturnPressed: tab.model.category = segment.category
                        Keys.onEnterPressed: tab.model.category = segment.category
                        Layout.fillWidth: true
                        Layout.leftMargin: 8
                        Layout.rightMargin: 8
                        implicitHeight: sizeRow.implicitHeight
                        radius: 10
                        color: segment.category === tab.current ? Theme.alpha(Theme.accent, 0.16) : "transparent"
                        SizeRow {
                            id: sizeRow
                            anchors.fill: parent
                            anchors.leftMargin: 10
                            anchors.rightMargin: 10
                            title: categoryRow.segment.title
                            detail: tab.charts.shownBasis === CategoryCharts.Place
                                    ? Texts.placeShare(categoryRow.segment.bytes, tab.charts.shareTotal)
                                    : Texts.wholeShare(categoryRow.segment.bytes, tab.charts.shareTotal)
                            bytes: categoryRow.segment.bytes
                            fraction: categoryRow.segment.bytes / tab.charts.barWhole
                            barColor: categoryRow.segment.color
                            symbol: "circle.fill"
                            announce: false
                        }
                        FocusRing { gap: 0 }
                        TapHandler { onTapped: tab.model.category = categoryRow.segment.category }
                    }
                }
                Item { Layout.preferredHeight: 8 }
            }
        }
    }

    Rectangle {
        Layout.fillHeight: true
        Layout.preferredWidth: 1
        color: Theme.alpha(Theme.text, 0.1)
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0
        UText {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 16
            text: Texts.categoryTitle(tab.current)
            size: 15
            weight: Font.DemiBold
        }
        UText {
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 6
            Layout.fillWidth: true
            text: Texts.categoryHint(tab.current)
            size: 11
            color: Theme.secondary
            elide: Text.ElideRight
        }
        ListView {
            id: itemList
            objectName: "itemList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.items.count > 0
            activeFocusOnTab: true
            // Coming back by Tab lands on the current row, not on the row action the list's
            // focus scope last held (hidden again by then).
            onActiveFocusChanged: if (activeFocus && currentItem) currentItem.forceActiveFocus()
            Accessible.role: Accessible.List
            Accessible.name: Texts.categoryTitle(tab.current)
            clip: true
            model: view.items
            leftMargin: 16
            rightMargin: 16
            boundsBehavior: Flickable.StopAtBounds

            ScrollBar.vertical: ScrollBar { policy: Theme.animated ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }
            delegate: NodeRow {
                width: ListView.view.width - 32
                focus: ListView.isCurrentItem
                whole: tab.model.space.total
                model: tab.model
                barColor: view.color
                largest: view.largest
                detail: Views.parentDisplay(node)
            }
        }
        UText {
            Layout.margins: 16
            visible: view.items.count === 0
            text: Texts.noLargeItems
            color: Theme.secondary
        }
        Item {
            visible: view.items.count === 0
            Layout.fillHeight: true
        }
    }
}
