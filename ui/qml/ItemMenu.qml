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
    // The gate's answers for the item, read when the menu opens: empty when allowed.
    property string revealWhy
    property string openWhy
    property string copyWhy
    property string trashWhy
    property string rescanWhy
    property string copiesWhy
    property var pending: null
    // What a screen reader names the popup by: the item it is for.
    title: node.valid ? node.title : ""
    // Room for a refused entry's reason in two lines under its title.
    width: 300

    // Under the pointer at (x, y) of `item`.
    function openFor(target, item, x, y) {
        prepare(target)
        popup(item, x, y)
    }
    // Beside `item`, for a key that asks for the menu without a pointer.
    function openBeside(target, item) {
        prepare(target)
        popup(item, 0, item.height)
        // The keys start on the first entry, which is read out: on the popup alone they were
        // nowhere a reader would tell.
        currentIndex = 0
    }
    function prepare(target) {
        node = target
        revealWhy = model.refusal(Model.Reveal, target)
        openWhy = model.refusal(Model.Open, target)
        copyWhy = model.refusal(Model.CopyPath, target)
        trashWhy = model.refusal(Model.Trash, target)
        rescanWhy = model.refusal(Model.Rescan, target)
        copiesWhy = model.refusal(Model.FindCopies, target)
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
        available: menu.revealWhy === ""
        why: menu.revealWhy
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
        available: menu.copyWhy === ""
        why: menu.copyWhy
        onChosen: menu.run(() => menu.model.copyPath(menu.node))
    }
    ItemMenuEntry {
        objectName: "menuTrash"
        text: Texts.trashLabel
        available: menu.trashWhy === ""
        why: menu.trashWhy
        onChosen: menu.run(() => menu.model.trash(menu.node))
    }
    ItemMenuEntry {
        objectName: "menuRescan"
        text: Texts.rescanLabel
        // Only folders are walked; a file's menu leaves the entry out.
        visible: menu.node.isDirectory
        height: visible ? implicitHeight : 0
        available: menu.rescanWhy === ""
        why: menu.rescanWhy
        onChosen: menu.run(() => menu.model.rescanFolder(menu.node))
    }
    ItemMenuEntry {
        objectName: "menuFindCopies"
        text: BatchTexts.findLabel
        visible: menu.node.isDirectory
        height: visible ? implicitHeight : 0
        available: menu.copiesWhy === ""
        why: menu.copiesWhy
        onChosen: menu.run(() => menu.model.findCopies(menu.node))
    }
    ItemMenuEntry {
        objectName: "menuLargest"
        text: Texts.largestMenu
        visible: menu.node.isDirectory
        height: visible ? implicitHeight : 0
        available: true
        onChosen: menu.run(() => Views.askLargest(menu.node))
    }
}
