import QtQuick
import QtQuick.Layouts
import Tokiro

ColumnLayout {
    id: results
    required property Model model
    required property CategoryCharts charts
    // Set once the keys have arrived on the tabs: the first tab loaded is no replacement, and
    // that arrival draws no outline.
    property bool arrived: false
    spacing: 12

    RowLayout {
        Layout.fillWidth: true
        spacing: 8
        TabPicker {
            id: picker
            objectName: "tabPicker"
            titles: Texts.tabTitles
            selection: results.model.tab
            onPicked: index => results.model.tab = index
        }
        UText {
            objectName: "recordLabel"
            visible: results.model.currentEntry.valid
            text: visible ? Texts.recordCaption(results.model.currentEntry, results.model.partlyRescanned) : ""
            size: 11
            color: Theme.secondary
        }
        Item { Layout.fillWidth: true }
        PlainButton {
            objectName: "unreadableButton"
            visible: results.model.unreadable >= 1
            text: Texts.unreadableButton(results.model.unreadable)
            size: 11
            tint: Theme.accent
            onClicked: places.openFrom(this)
        }
    }

    Card {
        objectName: "tabCard"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Announcer {
            id: tabSpoken
            objectName: "tabAnnouncer"
            Accessible.role: Accessible.Notification
            Accessible.name: text
        }
        Loader {
            id: tabLoader
            anchors.fill: parent
            // A small window must not let a tab draw past its card.
            clip: true
            // The keys were in the tab just replaced: they go on in the new one, where its
            // own list or first control would have them, rather than nowhere.
            onLoaded: {
                if (!results.arrived || !results.holds(results.Window.activeFocusItem, tabLoader)) return
                const categories = item as CategoryTab
                const folders = item as FolderTab
                const list = categories ? categories.keyTarget : folders ? folders.keyTarget : null
                const own = list && list.visible ? list : results.firstControlIn(item)
                const target = own ? own : picker
                target.forceActiveFocus(Qt.TabFocusReason)
            }
            sourceComponent: results.model.tab === ResultTab.Categories ? categoryTab
                           : results.model.tab === ResultTab.Folders ? folderTab : differenceTab
        }
    }

    // What the walk met, and below it the line messages take.
    ColumnLayout {
        Layout.fillWidth: true
        spacing: 2
        UText {
            id: statusLine
            objectName: "statusLine"
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            visible: text !== ""
            text: results.model.rescanning > 0 ? Texts.rescanning
                  : results.model.statusLine
            size: 11
            color: Theme.secondary
            elide: Text.ElideRight
        }

        // The message's own line, kept while empty, so a message never moves the layout.
        RowLayout {
            id: messageLine
            objectName: "messageLine"
            Layout.fillWidth: true
            Layout.leftMargin: 6
            Layout.rightMargin: 6
            Layout.preferredHeight: 16
            opacity: results.model.message !== "" ? 1 : 0
            spacing: 5
            Icon {
                objectName: "messageIcon"
                visible: results.model.messageIsError
                name: "exclamationmark.circle"
                tint: Theme.red
                size: 13
            }
            UText {
                objectName: "message"
                Layout.fillWidth: true
                text: results.model.message
                size: 11
                color: results.model.messageIsError ? Theme.red : Theme.secondary
                elide: Text.ElideMiddle
            }
        }
    }

    PlacesPopup {
        id: places
        model: results.model
    }

    CopiesPopup {
        model: results.model
    }

    LargestPopup {
        id: largestFiles
        objectName: "largestPopup"
        model: results.model
    }
    Connections {
        target: Views
        function onLargestAsked(folder) { largestFiles.openFor(folder, results.Window.activeFocusItem) }
    }

    SearchPopup {
        id: search
        objectName: "searchPopup"
        model: results.model
    }

    // Escape stops a folder's walk as it stops a scan.
    Shortcut {
        sequence: "Escape"
        enabled: results.visible && results.model.rescanning > 0
        onActivated: results.model.stopRescans()
    }
    Shortcut { sequence: "Ctrl+1"; onActivated: results.showTab(ResultTab.Categories) }
    Shortcut { sequence: "Ctrl+2"; onActivated: results.showTab(ResultTab.Folders) }
    Shortcut { sequence: "Ctrl+3"; onActivated: results.showTab(ResultTab.Differences) }

    // A tab chosen by its shortcut from outside the tabs is named to a reader: the tabs name
    // the one picked only while they hold the keys, and the keys' move into the new tab is not
    // read as it is replaced under them.
    function showTab(tab) {
        if (results.model.tab === tab) return
        let onTabs = false
        for (let up = results.Window.activeFocusItem; up; up = up.parent)
            if (up === picker) onTabs = true
        // Emptied first, so the same tab chosen again is named again.
        tabSpoken.text = ""
        results.model.tab = tab
        if (!onTabs) tabSpoken.text = Texts.tabTitles[tab]
    }
    Shortcut { sequence: "Ctrl+F"; onActivated: search.openFrom(results.Window.activeFocusItem) }

    // Whether the keys, on `focused`, fell back from something inside `item` to a container of
    // it: null, the window's own item, or one around `item`.
    function holds(focused, item) {
        if (!focused) return true
        for (let up = item; up; up = up.parent)
            if (up === focused) return true
        return false
    }

    // The first item Tab reaches inside `item`, or null when it holds none.
    function firstControlIn(item) {
        const next = item.nextItemInFocusChain(true)
        for (let up = next; up; up = up.parent)
            if (up === item) return next
        return null
    }

    // Keys start on the tabs once results show, not on the screen that was left.
    Component.onCompleted: {
        picker.forceActiveFocus()
        arrived = true
    }

    Component {
        id: categoryTab
        CategoryTab { model: results.model; charts: results.charts }
    }
    Component {
        id: folderTab
        FolderTab { model: results.model }
    }
    Component {
        id: differenceTab
        DifferenceTab { model: results.model }
    }
}
