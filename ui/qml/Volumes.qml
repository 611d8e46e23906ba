import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// The volumes this machine may scan, one row each: its label, how full it is, its free space,
// and the newest record of a place on it. A click or Enter scans the volume; the record's button
// opens that record without a walk.
ListView {
    id: list
    // The window's model (a list's own `model` is its rows).
    required property Model appModel
    // Rows stay this high so that the list can tell how many it shows at once.
    readonly property int rowHeight: 44

    objectName: "volumeList"
    implicitHeight: count * rowHeight
    activeFocusOnTab: true
    // Coming in by Tab lands on the current row (the first when the rows were just read), not on
    // the record button the list's focus scope last held (hidden again by then).
    onActiveFocusChanged: {
        if (!activeFocus) return
        if (currentIndex < 0 && count > 0) currentIndex = 0
        if (currentItem) currentItem.forceActiveFocus()
    }
    Accessible.role: Accessible.List
    Accessible.name: volumes.title
    Accessible.ignored: !visible
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: VolumeList {
        id: volumes
        model: list.appModel
    }
    // The figures change while no disk comes or goes: fresh ones each time the list shows.
    onVisibleChanged: if (visible) volumes.refresh()

    ScrollBar.vertical: ScrollBar {
        policy: Theme.animated ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        Accessible.ignored: !list.visible
    }

    delegate: Rectangle {
        id: row
        required property int index
        required property string label
        required property string mountPoint
        required property string spaceText
        required property double fill
        required property int freeColor
        required property bool hasRecord
        required property string recordLabel
        required property string recordTip
        required property string description
        readonly property bool hover: hoverHandler.hovered
        readonly property bool keyed: activeFocus || recordButton.activeFocus

        function scan() { volumes.scan(row.index) }

        objectName: "volumeRow"
        width: ListView.view.width
        height: list.rowHeight
        focus: ListView.isCurrentItem
        // Shift+Tab from the record button comes back here rather than leaving the list.
        activeFocusOnTab: recordButton.activeFocus
        radius: 10
        color: hover ? Theme.alpha(Theme.text, 0.05) : "transparent"

        Accessible.role: Accessible.ListItem
        Accessible.ignored: !visible
        Accessible.name: label
        Accessible.description: description
        Accessible.focusable: true
        Accessible.onPressAction: scan()
        // Enter scans this volume, not the whole disk the start screen's Return stands for.
        Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        Keys.onReturnPressed: scan()
        Keys.onEnterPressed: scan()
        Keys.onSpacePressed: scan()

        HoverHandler { id: hoverHandler }
        FocusRing { shown: row.activeFocus; gap: 0 }
        ToolTip.visible: row.hover && !recordButton.hovered
        ToolTip.delay: 700
        ToolTip.text: volumes.scanTip

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 10
            anchors.rightMargin: 10
            spacing: 10

            Item {
                Layout.fillWidth: true
                Layout.fillHeight: true
                TapHandler { onTapped: row.scan() }

                RowLayout {
                    anchors.fill: parent
                    spacing: 10
                    // In a box of its own, as the other rows hold theirs: a symbol laid out
                    // straight in this row made Qt 6.4 crash now and then while it built the
                    // buttons of other lists' rows.
                    Item {
                        Layout.preferredWidth: 18
                        Layout.preferredHeight: 18
                        Layout.alignment: Qt.AlignVCenter
                        Icon {
                            anchors.centerIn: parent
                            name: "internaldrive"
                            size: 18
                            tint: Theme.secondary
                        }
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.alignment: Qt.AlignVCenter
                        spacing: 4
                        RowLayout {
                            Layout.fillWidth: true
                            spacing: 8
                            UText {
                                objectName: "volumeLabel"
                                Accessible.ignored: true
                                text: row.label
                                weight: Font.Medium
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                                // Its own width, less when the row is short.
                                Layout.minimumWidth: Math.min(implicitWidth, 40)
                            }
                            UText {
                                Accessible.ignored: true
                                visible: row.mountPoint !== ""
                                text: row.mountPoint
                                size: 11
                                color: Theme.secondary
                                elide: Text.ElideMiddle
                                maximumLineCount: 1
                            }
                            Item { Layout.fillWidth: true }
                            UText {
                                objectName: "volumeSpace"
                                Accessible.ignored: true
                                text: row.spaceText
                                size: 12
                                color: Theme.secondary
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
                                objectName: "volumeFill"
                                height: parent.height
                                radius: 2.5
                                color: row.freeColor === 0 ? Theme.red : row.freeColor === 1 ? Theme.orange : Theme.accent
                                width: parent.width * Math.max(0, Math.min(1, row.fill))
                            }
                        }
                    }
                }
            }
            PlainButton {
                id: recordButton
                objectName: "volumeRecord"
                Layout.alignment: Qt.AlignVCenter
                visible: row.hasRecord
                // A Tab stop only while its row has the focus: hidden stops nobody sees.
                focusPolicy: row.keyed ? Qt.TabFocus : Qt.NoFocus
                Accessible.ignored: !visible
                text: row.recordLabel
                size: 12
                weight: Font.Normal
                tint: Theme.accent
                ToolTip.visible: hovered && row.recordTip !== ""
                ToolTip.delay: 500
                ToolTip.text: row.recordTip
                onClicked: volumes.openRecord(row.index)
            }
        }
    }
}
