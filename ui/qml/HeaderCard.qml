import QtQuick
import QtQuick.Layouts
import Tokiro

// The free space of the disk, the stacked category bar and its legend.
Card {
    id: header
    required property Model model
    required property CategoryCharts charts
    // Another machine's tree on screen: its disk is unknown here.
    readonly property bool foreign: model.imported && model.hasResult

    implicitHeight: column.implicitHeight + 36

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            spacing: 14
            ColumnLayout {
                spacing: 0
                Layout.alignment: Qt.AlignBottom
                // One label for the figure and its unit, which are drawn apart.
                Accessible.role: Accessible.StaticText
                // As drawn: another machine's free space is unknown, not nothing.
                Accessible.name: header.foreign ? Texts.freeLabel + " " + Texts.unknownFigure
                                                : Texts.freeName(header.model.space.free)
                UText {
                    text: Texts.freeLabel
                    color: Theme.secondary
                    Accessible.ignored: true
                }
                Row {
                    spacing: 4
                    UText {
                        id: figure
                        objectName: "freeFigure"
                        text: header.foreign ? Texts.unknownFigure : header.charts.freeNumber
                        size: 34
                        weight: Font.DemiBold
                        Accessible.ignored: true
                        color: header.charts.freeColor === CategoryCharts.FreeRed ? Theme.red
                             : header.charts.freeColor === CategoryCharts.FreeOrange ? Theme.orange : Theme.text
                    }
                    UText {
                        visible: text !== ""
                        text: header.foreign ? "" : header.charts.freeUnit
                        size: 20
                        weight: Font.DemiBold
                        color: Theme.secondary
                        Accessible.ignored: true
                        anchors.baseline: figure.baseline
                    }
                }
            }
            UText {
                objectName: "spaceText"
                Layout.alignment: Qt.AlignBottom
                Layout.bottomMargin: 6
                text: header.foreign ? Texts.foreignSpace : Texts.spaceText(header.model.space.total, header.model.space.used)
                color: Theme.secondary
            }
            Item { Layout.fillWidth: true }
        }

        StackedBar {
            Layout.fillWidth: true
            charts: header.charts
        }
        Legend {
            Layout.fillWidth: true
            charts: header.charts
        }
    }
}
