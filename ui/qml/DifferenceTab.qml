import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// What grew or shrank since an earlier record of the same place.
Item {
    id: tab
    required property Model model
    readonly property string entryId: model.currentEntry.valid ? model.currentEntry.id : ""

    ItemMenu {
        id: itemMenu
        model: tab.model
    }

    DifferenceView {
        id: view
        model: tab.model
        charts: trendCharts
    }
    // The header's colours: the same inputs give the same ranking.
    CategoryCharts {
        id: trendCharts
        model: tab.model
        dark: Theme.dark
    }

    // Later, not at once: the tab is rebuilt and the record changes while the model is still
    // putting a newly opened record in place, which goes on to clear the changes and the
    // chosen base. Comparing then would be undone, or use the old base.
    function compare() { tab.model.loadDiff() }
    Component.onCompleted: Qt.callLater(compare)
    // Another record opened while the tab is shown compares that one.
    onEntryIdChanged: Qt.callLater(compare)

    BusyIndicator {
        objectName: "diffSpinner"
        anchors.centerIn: parent
        visible: !tab.model.hasChanges
        running: visible
    }

    ColumnLayout {
        anchors.fill: parent
        visible: tab.model.hasChanges
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 14
            Layout.bottomMargin: 6
            spacing: 10
            UText {
                objectName: "diffNote"
                Layout.fillWidth: true
                text: tab.model.diffNote
                size: 11
                color: Theme.secondary
                elide: Text.ElideRight
            }
            PlainButton {
                id: menuButton
                objectName: "compareMenu"
                visible: view.showMenu
                text: Texts.chooseBaseLabel
                size: 11
                tint: Theme.accent
                onClicked: menu.popup(menuButton, 0, menuButton.height + 4)
                ThemedMenu {
                    id: menu
                    title: Texts.chooseBaseLabel
                    MenuItem {
                        text: Texts.automaticBase
                        Accessible.onPressAction: triggered()
                        onTriggered: tab.model.compare(view.automatic())
                    }
                    MenuSeparator {}
                    Instantiator {
                        model: view.candidates
                        delegate: MenuItem {
                            required property entryRef modelData
                            text: Texts.recordDateLabel(modelData)
                            Accessible.onPressAction: triggered()
                            onTriggered: tab.model.compare(modelData)
                        }
                        onObjectAdded: (index, object) => menu.insertItem(index + 2, object)
                        onObjectRemoved: (index, object) => menu.removeItem(object)
                    }
                }
            }
        }

        TrendStrip {
            objectName: "trendStrip"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            model: tab.model
            view: view
        }

        ListView {
            id: list
            objectName: "changeList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: view.changes.count > 0
            clip: true
            model: view.changes
            // One Tab stop: the arrows walk the rows, whose own button the pointer uses.
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus && currentItem) currentItem.forceActiveFocus()
            Accessible.role: Accessible.List
            Accessible.name: Texts.tabTitles[ResultTab.Differences]
            leftMargin: 16
            rightMargin: 16
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: Theme.animated ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            delegate: RowLayout {
                id: row
                required property changeValue change
                required property string name
                required property string folder
                required property var trend
                readonly property color deltaColor: change.delta > 0 ? Theme.red : Theme.green
                objectName: "change:" + change.path
                width: ListView.view.width - 32
                spacing: 8
                focus: ListView.isCurrentItem
                Accessible.role: Accessible.ListItem
                Accessible.name: Texts.sentence([row.name, Texts.signedFormat(row.change.delta),
                                                 Texts.format(row.change.before) + " → " + Texts.format(row.change.after),
                                                 row.folder])
                Accessible.focusable: true
                Accessible.onPressAction: tab.model.revealChange(row.change)
                Keys.onReturnPressed: tab.model.revealChange(row.change)
                Keys.onEnterPressed: tab.model.revealChange(row.change)
                Keys.onSpacePressed: tab.model.revealChange(row.change)
                // Like the other lists' rows: the Menu key (or Shift+F10) opens the item's
                // menu and Delete asks to move it to the Trash, while it is in the tree.
                Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Menu
                Keys.onMenuPressed: row.openMenu()
                Keys.onPressed: event => {
                    if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
                        event.accepted = true
                        row.openMenu()
                    }
                }
                Keys.onDeletePressed: event => {
                    const node = tab.model.changeNode(row.change)
                    if (!event.isAutoRepeat && node.valid) tab.model.trash(node)
                }
                function openMenu() {
                    const node = tab.model.changeNode(row.change)
                    if (node.valid) itemMenu.openBeside(node, row)
                }
                FocusRing { shown: row.activeFocus; gap: 0 }

                Icon {
                    Layout.preferredWidth: 18
                    Layout.topMargin: 5
                    Layout.bottomMargin: 5
                    name: row.change.isDirectory ? "folder.fill" : "doc.fill"
                    tint: Theme.secondary
                    size: 15
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 5
                    Layout.bottomMargin: 5
                    spacing: 2
                    UText {
                        objectName: "changeName"
                        Layout.fillWidth: true
                        text: row.name
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                    UText {
                        Layout.fillWidth: true
                        text: row.folder
                        size: 11
                        color: Theme.secondary
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                }
                SparklineItem {
                    objectName: "sparkline"
                    Layout.preferredWidth: 64
                    Layout.preferredHeight: 22
                    visible: row.trend.length >= 2
                    values: row.trend
                    color: Theme.secondary
                    markColor: row.deltaColor
                    mark: view.currentColumn
                }
                ColumnLayout {
                    Layout.alignment: Qt.AlignRight | Qt.AlignVCenter
                    spacing: 2
                    UText {
                        objectName: "delta"
                        Layout.alignment: Qt.AlignRight
                        text: Texts.signedFormat(row.change.delta)
                        weight: Font.DemiBold
                        color: row.deltaColor
                    }
                    UText {
                        Layout.alignment: Qt.AlignRight
                        text: Texts.format(row.change.before) + " → " + Texts.format(row.change.after)
                        size: 11
                        color: Theme.secondary
                    }
                }
                SymbolButton {
                    objectName: "revealChange"
                    activeFocusOnTab: false
                    Accessible.ignored: true
                    symbol: "magnifyingglass"
                    readonly property string why: tab.model.changeRefusal(row.change)
                    tip: why === "" ? Texts.revealTip : why
                    available: row.change.after > 0 && why === ""
                    onClicked: tab.model.revealChange(row.change)
                }
            }
        }

        UText {
            objectName: "emptyText"
            Layout.margins: 16
            visible: view.changes.count === 0
            text: view.emptyText
            color: Theme.secondary
        }
        UText {
            objectName: "leftOut"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 6
            Layout.bottomMargin: 10
            visible: text !== ""
            text: view.leftOutText
            size: 11
            color: Theme.secondary
            elide: Text.ElideRight
        }
        Item {
            visible: view.changes.count === 0
            Layout.fillHeight: true
        }
    }
}
