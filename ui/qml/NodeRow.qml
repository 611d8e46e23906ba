import QtQuick
import QtQuick.Layouts
import Tokiro

// A row for one item of the tree: selects or opens it, and offers reveal and Trash on hover.
Rectangle {
    id: row
    required property Model model
    required property nodeRef node
    property color barColor: Theme.secondary
    property double largest: 1
    property string detail
    // The size the row's share is of (its folder, or its category); 0 for no share.
    property double whole: 0
    property bool hover: hoverHandler.hovered
    // Shown as under the pointer while something else points at it (its ring segment).
    property bool marked: false
    // The folder list's columns after the size: a folder's files and when the item last changed.
    property bool columns: false
    property real filesWidth: 64
    property real changedWidth: 84
    // A row of a list elsewhere (the largest files): Enter and a click show the item in its
    // folder on the folder tab, and `went` tells the list.
    property bool goesToItem: false
    signal went()
    // What the gate answers for this row's actions: empty when allowed, else why not.
    readonly property string trashWhy: model.refusal(Model.Trash, node)
    readonly property string revealWhy: model.refusal(Model.Reveal, node)
    readonly property bool trashable: trashWhy === ""
    // Keys reach the row's actions only while the row or one of them has the focus: hidden,
    // they would take Tab stops nobody sees.
    readonly property bool keyed: activeFocus || revealButton.activeFocus || trashButton.activeFocus
    // One of several rows picked at once, or the one selected.
    readonly property bool picked: model.pickCount > 1 ? model.isPicked(node)
                                                       : model.selected.valid && model.selected.same(node)

    // Several at once: Ctrl-click or Ctrl+Space adds or takes out this row; Shift-click and
    // Shift+arrows pick the rows from the anchor to the one reached.
    function pickTo(index) {
        const list = row.ListView.view
        if (!list || index < 0 || index >= list.count) return
        let from = index
        for (let i = 0; i < list.count; ++i) {
            if (list.model.at(i).same(row.model.anchor)) {
                from = i
                break
            }
        }
        const rows = []
        for (let i = Math.min(from, index); i <= Math.max(from, index); ++i)
            rows.push(list.model.at(i))
        list.currentIndex = index
        row.model.pickRange(rows, list.model.at(index))
    }
    function pickAlong(step) {
        const list = row.ListView.view
        if (list) pickTo(list.currentIndex + step)
    }
    function indexInList() {
        const list = row.ListView.view
        if (!list) return -1
        for (let i = 0; i < list.count; ++i)
            if (list.model.at(i).same(row.node)) return i
        return -1
    }
    function trashPicked() {
        if (row.model.pickCount > 1 && row.model.isPicked(row.node)) row.model.trashAll(row.model.picks)
        else row.model.trash(row.node)
    }

    function activate() {
        // Opening a folder replaces the list this row is in: nothing here is read after that.
        const model = row.model
        const node = row.node
        if (row.goesToItem && node.parent.valid) {
            model.tab = ResultTab.Folders
            model.folder = node.parent
            model.selected = node
            row.went()
        } else if (node.isDirectory && node.childCount > 0) {
            model.selected = Views.none()
            model.tab = ResultTab.Folders
            model.folder = node
        } else {
            model.selected = node
        }
    }

    Accessible.role: Accessible.ListItem
    // One sentence, "name、size、share" (and the columns shown): a name and a description
    // repeating it were read twice.
    Accessible.name: Texts.itemLabel(node.title, node.size, whole > 0 ? Texts.share(node.size, whole) : "")
                     + (columns ? Texts.rowColumns(node) : "")
    Accessible.focusable: true
    Accessible.selectable: true
    Accessible.selected: picked
    Accessible.onPressAction: activate()
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: event => {
        if (event.modifiers & Qt.ControlModifier) row.model.togglePick(row.node)
        else activate()
    }
    Keys.onUpPressed: event => {
        event.accepted = (event.modifiers & Qt.ShiftModifier) !== 0
        if (event.accepted) pickAlong(-1)
    }
    Keys.onDownPressed: event => {
        event.accepted = (event.modifiers & Qt.ShiftModifier) !== 0
        if (event.accepted) pickAlong(1)
    }
    // The same guard and question as the button; a held key asks once. A row the guard refuses
    // is asked too, so that the refusal is said.
    // The Menu key and Shift+F10 open the row's own menu rather than the window's.
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Menu
    Keys.onMenuPressed: openMenu()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier)) {
            event.accepted = true
            openMenu()
        }
    }
    Keys.onDeletePressed: event => {
        if (!event.isAutoRepeat) row.trashPicked()
    }

    objectName: "nodeRow"
    // The row a menu is open for is outlined, so it is plain which item the menu acts on.
    readonly property bool menuShown: menuLoader.item !== null && (menuLoader.item as ItemMenu).visible
    implicitHeight: content.implicitHeight
    radius: 10
    border.width: menuShown ? 1.5 : 0
    border.color: Theme.accent
    color: picked ? Theme.alpha(Theme.accent, 0.14)
         : hover || marked ? Theme.alpha(Theme.text, 0.05) : "transparent"
    Behavior on color { enabled: Theme.animated; ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }

    HoverHandler { id: hoverHandler }
    FocusRing { shown: row.activeFocus; gap: 0 }

    // The item's menu, made the first time it is asked for: a list holds many rows.
    function openMenu(x, y) {
        menuLoader.active = true
        const menu = menuLoader.item as ItemMenu
        if (x === undefined) menu.openBeside(row.node, row)
        else menu.openFor(row.node, row, x, y)
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: point => row.openMenu(point.position.x, point.position.y)
    }
    Loader {
        id: menuLoader
        active: false
        sourceComponent: ItemMenu { model: row.model }
    }

    RowLayout {
        id: content
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        spacing: 8

        SizeRow {
            objectName: "nodeRowText"
            Layout.fillWidth: true
            title: row.node.title
            detail: row.detail
            bytes: row.node.size
            fraction: row.node.size / Math.max(row.largest, 1)
            barColor: row.barColor
            symbol: row.node.isDirectory ? "folder.fill" : "doc.fill"
            announce: false
            TapHandler {
                acceptedModifiers: Qt.NoModifier
                onTapped: row.activate()
            }
            TapHandler {
                acceptedModifiers: Qt.ControlModifier
                onTapped: row.model.togglePick(row.node)
            }
            TapHandler {
                acceptedModifiers: Qt.ShiftModifier
                onTapped: row.pickTo(row.indexInList())
            }
        }
        UText {
            objectName: "filesColumn"
            visible: row.columns && row.filesWidth > 0
            Layout.preferredWidth: row.filesWidth
            horizontalAlignment: Text.AlignRight
            text: row.node.isDirectory ? Texts.files(row.node.files) : ""
            size: 12
            color: Theme.secondary
            Accessible.ignored: true
        }
        UText {
            objectName: "changedColumn"
            visible: row.columns
            Layout.preferredWidth: row.changedWidth
            horizontalAlignment: Text.AlignRight
            text: Texts.changed(row.node.changed)
            size: 12
            color: Theme.secondary
            Accessible.ignored: true
        }
        Row {
            spacing: 6
            opacity: row.hover || row.keyed ? 1 : 0
            Behavior on opacity { enabled: Theme.animated; NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
            CircleButton {
                id: revealButton
                objectName: "revealButton"
                reachable: row.keyed
                Accessible.ignored: !row.keyed
                symbol: "magnifyingglass"
                tip: row.revealWhy === "" ? Texts.revealTip : row.revealWhy
                opacity: row.revealWhy === "" ? 1 : 0.35
                onClicked: row.model.reveal(row.node)
            }
            CircleButton {
                id: trashButton
                objectName: "trashButton"
                reachable: row.keyed && visible
                Accessible.ignored: !row.keyed || !visible
                symbol: "trash"
                tip: Texts.trashLabel
                visible: row.trashable
                onClicked: row.trashPicked()
            }
            Item {
                width: 24
                height: 24
                visible: !row.trashable
            }
        }
    }
}
