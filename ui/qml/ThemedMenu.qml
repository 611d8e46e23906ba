import QtQuick
import QtQuick.Controls.Basic
import Tokiro

// A menu in the window's light or dark look: the style's own colours are light only, so in the
// dark our entries' light text stood on a white popup.
Menu {
    id: menu
    palette.window: Theme.dark ? "#2c2d31" : "#ffffff"
    palette.windowText: Theme.text
    // The entry under the pointer or the keys, in the accent so that it stands out.
    palette.light: Theme.alpha(Theme.accent, Theme.dark ? 0.45 : 0.24)
    palette.midlight: Theme.alpha(Theme.accent, Theme.dark ? 0.6 : 0.36) // the entry pressed
    palette.dark: Theme.alpha(Theme.text, 0.18) // the popup's edge
    palette.mid: Theme.alpha(Theme.text, 0.14) // separators

    // Where the keys were before the menu took them. Closing hands them to the window itself,
    // where nothing shows them and the arrows do nothing, so they go back there instead, with
    // the outline shown; unless something else (a question, another menu) has taken them.
    // Up from the first entry goes to the last and Down from the last to the first, as the
    // desktop's menus do; the style's list stops at either end.
    function entryAt(index) {
        // Separators are no entries.
        const item = menu.itemAt(index) as MenuItem
        return item && item.enabled && item.visible ? item : null
    }
    function wrapFrom(step) {
        const n = menu.count
        for (let k = 1; k <= n; ++k) {
            const i = ((menu.currentIndex + step * k) % n + n) % n
            if (entryAt(i)) {
                // Only past an end: within the list the style's own step stays.
                const passed = step > 0 ? i <= menu.currentIndex : i >= menu.currentIndex
                if (!passed) return false
                menu.currentIndex = i
                return true
            }
        }
        return false
    }
    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: Window.window ? contentHeight + menu.topPadding + menu.bottomPadding > Window.window.height : false
        clip: true
        currentIndex: menu.currentIndex
        ScrollIndicator.vertical: ScrollIndicator {}
        Keys.onUpPressed: event => event.accepted = menu.currentIndex >= 0 && menu.wrapFrom(-1)
        Keys.onDownPressed: event => event.accepted = menu.currentIndex >= 0 && menu.wrapFrom(1)
    }

    property Item returnTo: null
    onAboutToShow: {
        // A reader names the popup by its title; the popup's own item is out of QML's reach.
        Views.nameForReader(menu, contentItem ? contentItem.parent : null, title)
        const focused = parent ? parent.Window.activeFocusItem : null
        if (focused && focused !== parent.Window.contentItem)
            returnTo = focused
    }
    onClosed: {
        const target = returnTo
        returnTo = null
        if (!target || !target.visible || !parent) return
        // Fallen back to something that holds the target (the window's own item, a list): lost.
        const focused = parent.Window.activeFocusItem
        let lost = !focused
        for (let up = target; up && !lost; up = up.parent)
            lost = up === focused
        if (lost) target.forceActiveFocus(Qt.TabFocusReason)
    }
}
