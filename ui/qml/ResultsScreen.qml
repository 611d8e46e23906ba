import QtQuick
import QtQuick.Layouts
import Tokiro

ColumnLayout {
    id: results
    required property Model model
    required property CategoryCharts charts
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
            onClicked: places.open()
        }
    }

    Card {
        objectName: "tabCard"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Loader {
            anchors.fill: parent
            // A small window must not let a tab draw past its card.
            clip: true
            sourceComponent: results.model.tab === ResultTab.Categories ? categoryTab
                           : results.model.tab === ResultTab.Folders ? folderTab : differenceTab
        }
    }

    UText {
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

    PlacesPopup {
        id: places
        model: results.model
    }

    UText {
        Layout.fillWidth: true
        Layout.leftMargin: 6
        Layout.rightMargin: 6
        visible: results.model.message !== ""
        text: results.model.message
        // Read out as it appears, wherever the focus is.
        Accessible.role: Accessible.AlertMessage
        size: 11
        color: Theme.secondary
        elide: Text.ElideMiddle
    }

    Shortcut { sequence: "Ctrl+1"; onActivated: results.model.tab = ResultTab.Categories }
    Shortcut { sequence: "Ctrl+2"; onActivated: results.model.tab = ResultTab.Folders }
    Shortcut { sequence: "Ctrl+3"; onActivated: results.model.tab = ResultTab.Differences }
    // Keys start on the tabs once results show, not on the screen that was left.
    Component.onCompleted: picker.forceActiveFocus()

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
