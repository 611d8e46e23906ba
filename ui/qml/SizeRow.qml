import QtQuick
import Tokiro
import QtQuick.Layouts

// One name with its size and a bar in proportion to `fraction` (1 = full width).
Item {
    id: row
    property string title
    property string detail
    property double bytes: 0
    property double fraction: 0
    property color barColor: Theme.secondary
    property string symbol: "doc.fill"
    // Off where the row around names itself: its texts would be read twice.
    property bool announce: true

    implicitHeight: column.implicitHeight + 10
    implicitWidth: 200

    RowLayout {
        anchors.fill: parent
        anchors.topMargin: 5
        anchors.bottomMargin: 5
        spacing: 10

        Item {
            Layout.preferredWidth: 18
            Layout.preferredHeight: 18
            Layout.alignment: Qt.AlignVCenter
            Icon {
                anchors.centerIn: parent
                name: row.symbol
                tint: row.barColor
                size: 15
            }
        }
        ColumnLayout {
            id: column
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignVCenter
            spacing: 3
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                UText {
                    Layout.fillWidth: true
                    Accessible.ignored: !row.announce
                    text: row.title
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
                UText {
                    Accessible.ignored: !row.announce
                    text: Texts.format(row.bytes)
                    weight: Font.Medium
                }
            }
            Item {
                Layout.fillWidth: true
                Layout.preferredHeight: 5
                Rectangle {
                    anchors.fill: parent
                    radius: 2.5
                    color: Theme.alpha(Theme.text, 0.07)
                }
                Rectangle {
                    height: parent.height
                    radius: 2.5
                    color: row.barColor
                    width: Math.max(5, parent.width * (row.fraction <= 0 ? 0 : row.fraction > 1 ? 1 : row.fraction))
                }
            }
            UText {
                Layout.fillWidth: true
                visible: row.detail !== ""
                Accessible.ignored: !row.announce || !visible
                text: row.detail
                size: 11
                color: Theme.secondary
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
        }
    }
}
