import QtQuick
import QtQuick.Controls.Basic
import Tokiro

// A segmented selector whose knob slides (a spring) between the segments. Focus given on
// arrival of the results draws no ring; only Tab does.
KeyFocusItem {
    id: picker
    property var titles: []
    property int selection: 0
    // Tabs name their Ctrl+number keys; a plain switch of views has none.
    property bool shortcuts: true
    property string name: Texts.viewsLabel
    signal picked(int index)

    // One stop for Tab; Left and Right pick the neighbour, as the desktop's tab bars do.
    activeFocusOnTab: true
    // The reader hears the tab that is picked, as it does in the desktop's tab bars.
    focusedPart: selection
    Accessible.role: shortcuts ? Accessible.PageTabList : Accessible.Grouping
    Accessible.focusable: true
    Accessible.name: name
    Keys.onLeftPressed: if (selection > 0) picked(selection - 1)
    Keys.onRightPressed: if (selection < titles.length - 1) picked(selection + 1)

    implicitWidth: row.width + 6
    implicitHeight: row.height + 6

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(Theme.text, 0.06)
        border.width: 0.5
        border.color: Theme.alpha(Theme.text, 0.08)
    }

    Item {
        id: knob
        readonly property Item target: picker.selection >= 0 && picker.selection < repeater.count ? repeater.itemAt(picker.selection) : null
        visible: target !== null
        y: 3
        height: 26
        x: target ? target.x + 3 : 0
        width: target ? target.width : 0
        Behavior on x { enabled: knob.visible && Theme.animated; NumberAnimation { duration: 450; easing: Theme.spring } }
        Behavior on width { enabled: knob.visible && Theme.animated; NumberAnimation { duration: 450; easing: Theme.spring } }

        ShadowItem {
            anchors.fill: parent
            anchors.margins: -margin
            margin: 8
            radius: 13
            blur: 3
            offsetY: 1
            opacityFactor: 0.12
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.dark ? Theme.alpha("white", 0.14) : "white"
            border.width: 0.5
            border.color: Theme.alpha("white", 0.25)
        }
        FocusRing { shown: picker.keyFocus }
    }

    Row {
        id: row
        x: 3
        y: 3
        Repeater {
            id: repeater
            model: picker.titles
            delegate: Item {
                id: title
                required property int index
                required property string modelData
                objectName: "tab" + index
                width: label.implicitWidth + 28
                height: 26
                Accessible.role: picker.shortcuts ? Accessible.PageTab : Accessible.RadioButton
                Accessible.name: modelData
                Accessible.description: picker.shortcuts ? "Ctrl+" + (index + 1) : ""
                Accessible.checkable: true
                Accessible.checked: index === picker.selection
                Accessible.selectable: true
                Accessible.selected: index === picker.selection
                Accessible.onPressAction: picker.picked(index)
                UText {
                    id: label
                    Accessible.ignored: true
                    anchors.centerIn: parent
                    text: title.modelData
                    size: 13
                    weight: Font.Medium
                    color: title.index === picker.selection ? Theme.text : Theme.secondary
                }
                TapHandler {
                    onTapped: picker.picked(title.index)
                }
                HoverHandler { id: tabHover }
                ToolTip {
                    parent: title
                    visible: picker.shortcuts && tabHover.hovered
                    text: "Ctrl+" + (title.index + 1)
                    delay: 600
                }
            }
        }
    }
}
