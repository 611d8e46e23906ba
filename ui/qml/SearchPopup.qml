import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// The search by name (Ctrl+F): the largest items whose name holds the text, each with the
// folder it is in; Enter shows the chosen one on the folder tab.
Popup {
    id: popup
    required property Model model
    property Item opener: null
    // The answers to the text as it stands, largest first.
    property var results: []

    function openFrom(item) {
        opener = item
        open()
    }
    function refresh() {
        results = field.text === "" ? [] : popup.model.findByName(field.text)
        list.currentIndex = results.length > 0 ? 0 : -1
    }
    function choose(index) {
        if (index < 0 || index >= results.length) return
        const node = results[index]
        opener = null // the keys go to the folder tab, where the item now is
        close()
        popup.model.goTo(node)
    }

    anchors.centerIn: parent
    width: Math.min(640, popup.parent.width - 80)
    height: Math.min(480, popup.parent.height - 80)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // A reader names the dialog by the popup's own item, which QML cannot reach; a second dialog
    // inside it was read as an unnamed one around the named.
    function nameForReader() {
        Views.nameForReader(popup, popup.contentItem ? popup.contentItem.parent : null, SearchTexts.searchField)
    }
    onAboutToShow: nameForReader()
    onOpened: {
        field.selectAll()
        field.forceActiveFocus(Qt.ShortcutFocusReason)
        refresh()
    }
    onClosed: {
        if (opener && opener.visible) opener.forceActiveFocus(Qt.TabFocusReason)
        opener = null
    }
    padding: 14
    background: Rectangle {
        radius: 14
        color: Theme.dark ? "#2c2d31" : "#ffffff"
        border.color: Theme.alpha(Theme.text, 0.18)
    }

    Connections {
        target: popup.model
        // A new tree, a Trash move or a folder walked again: the answers follow.
        function onResultChanged() { if (popup.opened) popup.refresh() }
        function onSearchReadyChanged() { if (popup.opened) popup.refresh() }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 8
        TextField {
            id: field
            objectName: "searchField"
            Layout.fillWidth: true
            placeholderText: SearchTexts.searchPlaceholder
            color: Theme.text
            placeholderTextColor: Theme.secondary
            font.pixelSize: 15
            Accessible.role: Accessible.EditableText
            Accessible.name: SearchTexts.searchField
            Accessible.description: list.count > 0 ? Texts.count(list.count) : ""
            background: Rectangle {
                radius: 8
                color: Theme.alpha(Theme.text, 0.06)
                border.color: field.activeFocus ? Theme.accent : Theme.alpha(Theme.text, 0.2)
            }
            onTextChanged: popup.refresh()
            onAccepted: popup.choose(list.currentIndex)
            // The answers are walked from the field, which keeps the keys for typing.
            Keys.onUpPressed: if (list.currentIndex > 0) list.currentIndex--
            Keys.onDownPressed: if (list.currentIndex < list.count - 1) list.currentIndex++
        }
        UText {
            objectName: "searchNote"
            Layout.fillWidth: true
            visible: text !== ""
            text: field.text === "" ? ""
                  : !popup.model.searchReady ? SearchTexts.searchIndexing
                  : list.count === 0 ? SearchTexts.searchNone
                  : list.count >= 200 ? SearchTexts.searchCut : ""
            size: 11
            color: Theme.secondary
        }
        ListView {
            id: list
            objectName: "searchResults"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: popup.results
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            Accessible.role: Accessible.List
            Accessible.name: SearchTexts.searchField
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            readonly property double largest: popup.results.length > 0 ? Math.max(1, popup.results[0].size) : 1
            delegate: Rectangle {
                id: answer
                required property nodeRef modelData
                required property int index
                width: ListView.view.width
                implicitHeight: row.implicitHeight + 4
                radius: 10
                color: ListView.isCurrentItem ? Theme.alpha(Theme.accent, 0.14)
                       : tap.hovered ? Theme.alpha(Theme.text, 0.05) : "transparent"
                Accessible.role: Accessible.ListItem
                // "name、size、folder" once, as rows read "name、size、share".
                Accessible.name: Texts.itemLabel(modelData.title, modelData.size, Views.parentDisplay(modelData))
                Accessible.selected: ListView.isCurrentItem
                SizeRow {
                    id: row
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    announce: false
                    title: answer.modelData.title
                    detail: Views.parentDisplay(answer.modelData)
                    bytes: answer.modelData.size
                    fraction: answer.modelData.size / list.largest
                    symbol: answer.modelData.isDirectory ? "folder.fill" : "doc.fill"
                }
                HoverHandler { id: tap }
                TapHandler { onTapped: popup.choose(answer.index) }
            }
        }
    }
}
