import QtQuick
import Tokiro

// The scanned total of each record of the place, oldest first, stacked by category in the
// header's colours. A column of an earlier record chooses it as the comparison's base, by
// pointer or by the arrow keys and Enter; the details of the column under the pointer (or
// with the keyboard's focus) stand beside the columns.
Item {
    id: strip
    required property Model model
    required property DifferenceView view
    readonly property int shown: hovered >= 0 ? hovered : columns.activeFocus ? columns.currentIndex : -1
    property int hovered: -1

    visible: view.trend.count >= 2
    implicitHeight: title.height + 6 + 96

    function choose(index) {
        if (strip.view.trend.choosableAt(index)) strip.model.compare(strip.view.trend.entryAt(index))
    }

    UText {
        id: title
        objectName: "trendTitle"
        text: Texts.trendTitle
        size: 11
        color: Theme.secondary
    }

    ListView {
        id: columns
        objectName: "trendColumns"
        anchors.top: title.bottom
        anchors.topMargin: 6
        anchors.left: parent.left
        width: contentWidth
        height: 96
        orientation: ListView.Horizontal
        spacing: 6
        interactive: false
        activeFocusOnTab: true
        keyNavigationEnabled: true
        currentIndex: strip.view.currentColumn
        model: strip.view.trend
        Accessible.role: Accessible.List
        Accessible.name: Texts.trendTitle
        Keys.onReturnPressed: strip.choose(currentIndex)
        Keys.onEnterPressed: strip.choose(currentIndex)
        Keys.onSpacePressed: strip.choose(currentIndex)

        delegate: Item {
            id: column
            required property int index
            required property string day
            required property string label
            required property string tip
            required property var pieces
            required property bool current
            required property bool base
            required property bool choosable
            required property string mark
            objectName: "trendColumn" + index
            width: 48
            height: ListView.view.height
            Accessible.role: Accessible.ListItem
            // The label drawn is short; a reader hears the time too, and which is いま or 基準.
            Accessible.name: Texts.columnReading(tip, mark)
            Accessible.selected: base

            Rectangle {
                objectName: "trendFocus"
                anchors.fill: parent
                radius: 6
                color: "transparent"
                border.width: 2
                border.color: Theme.accent
                visible: column.ListView.isCurrentItem && columns.activeFocus
            }
            Rectangle {
                anchors.fill: parent
                anchors.margins: 2
                radius: 5
                color: Theme.alpha(Theme.text, 0.06)
                visible: mouse.containsMouse && column.choosable
            }
            Item {
                id: bars
                x: 12
                y: 6
                width: parent.width - 24
                height: parent.height - 6 - dayText.height - markText.height - 6
                opacity: column.current || column.base ? 1 : 0.7
                Column {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    Repeater {
                        model: column.pieces
                        Rectangle {
                            required property var modelData
                            width: bars.width
                            height: Math.max(0.5, modelData.share * bars.height)
                            color: modelData.color
                        }
                    }
                }
            }
            Rectangle {
                objectName: "trendBaseMark"
                anchors.fill: bars
                anchors.margins: -3
                radius: 3
                color: "transparent"
                border.width: 1
                border.color: Theme.secondary
                visible: column.base
            }
            UText {
                id: dayText
                anchors.top: bars.bottom
                anchors.topMargin: 4
                anchors.horizontalCenter: parent.horizontalCenter
                text: column.day
                size: 11
                weight: column.current ? Font.DemiBold : Font.Normal
                color: column.current ? Theme.text : Theme.secondary
            }
            UText {
                id: markText
                objectName: "trendMark"
                anchors.top: dayText.bottom
                anchors.horizontalCenter: parent.horizontalCenter
                text: column.mark
                size: 10
                color: Theme.secondary
            }
            MouseArea {
                id: mouse
                anchors.fill: parent
                hoverEnabled: true
                cursorShape: column.choosable ? Qt.PointingHandCursor : Qt.ArrowCursor
                onContainsMouseChanged: {
                    if (containsMouse) strip.hovered = column.index
                    else if (strip.hovered === column.index) strip.hovered = -1
                }
                onClicked: {
                    columns.currentIndex = column.index
                    strip.choose(column.index)
                }
            }
        }
    }

    UText {
        objectName: "trendTip"
        anchors.left: columns.right
        anchors.leftMargin: 16
        anchors.verticalCenter: columns.verticalCenter
        text: strip.shown >= 0 ? strip.view.trend.tipAt(strip.shown) : ""
        size: 11
        color: Theme.secondary
        lineHeight: 1.15
    }
}
