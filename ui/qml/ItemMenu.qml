import QtQuick
import QtQuick.Controls.Basic
import Tokiro

// What can be done with one item of the tree: the menu of a row, a ring segment and the
// selection panel. The action runs once the menu has closed, so a confirmation never shows
// over it.
ThemedMenu {
    id: menu
    required property Model model
    property nodeRef node
    property string openWhy
    property bool trashable
    property var pending: null

    // Under the pointer at (x, y) of `item`.
    function openFor(target, item, x, y) {
        prepare(target)
        popup(item, x, y)
    }
    // Beside `item`, for a key that asks for the menu without a pointer.
    function openBeside(target, item) {
        prepare(target)
        popup(item, 0, item.height)
    }
    function prepare(target) {
        node = target
        openWhy = Views.openRefusal(target)
        trashable = Views.canTrash(target)
    }
    function run(action) {
        pending = action
        close()
    }

    onClosed: {
        const action = pending
        pending = null
        if (action) action()
    }

    ItemMenuEntry {
        objectName: "menuReveal"
        text: Texts.revealTip
        onChosen: menu.run(() => menu.model.reveal(menu.node))
    }
    ItemMenuEntry {
        objectName: "menuOpen"
        text: Texts.openLabel
        available: menu.openWhy === ""
        why: menu.openWhy
        onChosen: menu.run(() => menu.model.openItem(menu.node))
    }
    ItemMenuEntry {
        objectName: "menuCopyPath"
        text: Texts.copyPathLabel
        onChosen: menu.run(() => menu.model.copyPath(menu.node))
    }
    ItemMenuEntry {
        objectName: "menuTrash"
        text: Texts.trashLabel
        available: menu.trashable
        why: Texts.refusedTip
        onChosen: menu.run(() => menu.model.trash(menu.node))
    }
    ItemMenuEntry {
        objectName: "menuRescan"
        text: Texts.rescanLabel
        // Only folders are walked; a file's menu leaves the entry out.
        visible: menu.node.isDirectory
        height: visible ? implicitHeight : 0
        onChosen: menu.run(() => menu.model.rescanFolder(menu.node))
    }
}
