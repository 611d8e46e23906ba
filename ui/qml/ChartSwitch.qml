import QtQuick
import Tokiro

// The folder tab's choice between the ring and the tiles, remembered across starts. Two
// radio-like halves: a click, Space or Enter chooses one; ← and → go to the other and choose it.
Row {
    id: control
    objectName: "chartSwitch"
    spacing: 2
    Accessible.role: Accessible.Grouping
    Accessible.name: Texts.chartChoiceName

    Repeater {
        id: halves
        model: [Texts.ringChoice, Texts.tilesChoice]
        delegate: Item {
            id: half
            required property string modelData
            required property int index
            readonly property bool tiles: index === 1
            readonly property bool chosen: tiles === FolderChart.tiles
            objectName: tiles ? "tilesChoice" : "ringChoice"
            implicitWidth: label.implicitWidth + 16
            implicitHeight: 22
            activeFocusOnTab: true
            function choose() { FolderChart.tiles = half.tiles }
            Keys.onPressed: event => {
                if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
                    half.choose()
                } else if (event.key === Qt.Key_Left || event.key === Qt.Key_Right) {
                    const other = halves.itemAt(1 - half.index)
                    FolderChart.tiles = other.tiles
                    other.forceActiveFocus(Qt.TabFocusReason)
                } else {
                    return
                }
                event.accepted = true
            }
            Accessible.role: Accessible.RadioButton
            Accessible.name: modelData
            Accessible.checkable: true
            Accessible.checked: chosen
            Accessible.focusable: true
            Accessible.onPressAction: half.choose()

            Rectangle {
                anchors.fill: parent
                radius: 6
                color: Theme.alpha(Theme.text, half.chosen ? 0.12 : (hover.hovered ? 0.06 : 0))
            }
            UText {
                id: label
                anchors.centerIn: parent
                text: half.modelData
                size: 12
                weight: half.chosen ? Font.DemiBold : Font.Normal
                color: half.chosen ? Theme.text : Theme.secondary
                Accessible.ignored: true
            }
            FocusRing { radius: 8 }
            HoverHandler { id: hover }
            TapHandler { onTapped: half.choose() }
        }
    }
}
