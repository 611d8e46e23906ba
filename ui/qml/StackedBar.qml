import QtQuick
import Tokiro

// The used space by category as one capsule bar, with a popup for the segment under the pointer.
Item {
    id: bar
    required property CategoryCharts charts
    implicitHeight: 10
    z: 2

    BarItem {
        id: item
        objectName: "bar"
        anchors.fill: parent
        charts: bar.charts
        textColor: Theme.text
    }

    Rectangle {
        id: popup
        objectName: "barPopup"
        readonly property segmentValue segment: item.hovered
        visible: segment.valid
        x: item.popupX - width / 2
        y: -20 - height / 2
        width: popupRow.implicitWidth + 20
        height: popupRow.implicitHeight + 12
        radius: 10
        color: Theme.dark ? Qt.rgba(0.17, 0.17, 0.19, 0.96) : Qt.rgba(0.98, 0.98, 0.99, 0.97)
        border.width: 0.5
        border.color: Theme.alpha(Theme.text, 0.12)

        ShadowItem {
            z: -1
            anchors.fill: parent
            anchors.margins: -margin
            margin: 18
            radius: 10
            blur: 8
            offsetY: 3
            opacityFactor: 0.25
        }
        Row {
            id: popupRow
            anchors.centerIn: parent
            spacing: 7
            Rectangle {
                anchors.verticalCenter: parent.verticalCenter
                width: 10
                height: 10
                radius: 3
                color: !popup.segment.valid ? "transparent" : popup.segment.textColored ? Theme.text : popup.segment.color
            }
            UText {
                objectName: "popupTitle"
                text: popup.segment.title
                size: 12
                weight: Font.DemiBold
            }
            UText {
                objectName: "popupFigures"
                text: popup.segment.valid ? Texts.format(popup.segment.bytes) + " · " + Texts.percent(popup.segment.bytes, bar.charts.total) : ""
                size: 12
                color: Theme.secondary
            }
        }
    }
}
