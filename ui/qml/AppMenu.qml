import QtQuick
import QtQuick.Controls.Basic
import Tokiro

// The two menus as one compact button, so the band above the content stays free.
Item {
    id: appMenu
    required property Window window
    required property Model model
    // "設定…" was chosen, by the menu or its key.
    signal settingsRequested()
    required property HelpDialogs help
    implicitWidth: 26
    implicitHeight: 26
    activeFocusOnTab: true
    Accessible.role: Accessible.ButtonMenu
    Accessible.name: Texts.menuLabel
    Accessible.description: "F10"
    Accessible.focusable: true
    Accessible.onPressAction: open()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            appMenu.open()
        }
    }

    function open() {
        menu.popup(appMenu, 0, appMenu.height + 4)
        // Opened by keys or not, the first entry is where the arrows start.
        menu.currentIndex = 0
    }

    Rectangle {
        anchors.fill: parent
        radius: height / 2
        color: Theme.alpha(Theme.text, tap.pressed || menu.visible ? 0.14 : hover.hovered ? 0.08 : 0)
    }
    Icon {
        anchors.centerIn: parent
        name: "menu"
        size: 14
        tint: Theme.secondary
    }
    HoverHandler { id: hover }
    TapHandler {
        id: tap
        onTapped: appMenu.open()
    }
    FocusRing {}
    ToolTip {
        parent: appMenu
        visible: hover.hovered && !menu.visible
        text: Texts.menuTip
        delay: 600
    }

    ThemedMenu {
        id: menu
        objectName: "appMenu"
        title: Texts.menuLabel
        width: 220
        KeyMenuItem {
            objectName: "importItem"
            text: Texts.importLabel
            key: "O"
            onTriggered: appMenu.model.chooseImport()
        }
        KeyMenuItem {
            objectName: "settingsItem"
            text: SearchTexts.settingsMenu
            key: ","
            onTriggered: appMenu.settingsRequested()
        }
        MenuSeparator {}
        // Minimising is "ウインドウ → しまう"; a second entry for it only doubled the menu.
        MenuItem {
            objectName: "keysItem"
            text: Texts.keysLabel
            onTriggered: appMenu.help.showKeys()
        }
        MenuItem {
            objectName: "aboutItem"
            text: Texts.aboutLabel
            onTriggered: appMenu.help.showAbout()
        }
        MenuSeparator {}
        KeyMenuItem {
            text: Texts.quitApp
            key: "Q"
            onTriggered: Qt.quit()
        }
        MenuSeparator {}
        ThemedMenu {
            title: Texts.windowMenu
            width: 200
            KeyMenuItem {
                text: Texts.closeLabel
                key: "W"
                onTriggered: appMenu.window.close()
            }
            KeyMenuItem {
                text: Texts.minimizeLabel
                key: "M"
                onTriggered: appMenu.window.showMinimized()
            }
        }
    }

    // "Ctrl" is the Command key on macOS.
    Shortcut { sequence: "Ctrl+O"; onActivated: appMenu.model.chooseImport() }
    Shortcut { sequence: "Ctrl+,"; onActivated: appMenu.settingsRequested() }
    Shortcut { sequence: "Ctrl+H"; onActivated: appMenu.window.showMinimized() }
    Shortcut { sequence: "Ctrl+Q"; onActivated: Qt.quit() }
    Shortcut { sequence: "Ctrl+W"; onActivated: appMenu.window.close() }
    Shortcut { sequence: "Ctrl+M"; onActivated: appMenu.window.showMinimized() }
    // The desktop's keys for a window's menu.
    Shortcut { sequences: ["F10", "Menu"]; onActivated: appMenu.open() }
}
