import QtQuick
import Tokiro

// The folder as nested tiles: the painted tiles, their stand-ins for a screen reader, the label
// of the tile singled out, and the item menu on a tile.
TreemapItem {
    id: map
    objectName: "tiles"
    required property ItemMenu menu
    dark: Theme.dark
    accent: Theme.accent
    activeFocusOnTab: visible
    Accessible.role: Accessible.List
    Accessible.name: Texts.tilesName
    Accessible.description: activeLabel
    Accessible.focusable: true
    Accessible.ignored: !visible

    // The Menu key and Shift+F10 open the menu of the tile the keys single out.
    function openKeyedMenu() {
        const at = map.activePoint()
        const node = map.nodeAt(at.x, at.y)
        if (!node.valid) return false
        map.menu.openFor(node, map, at.x, at.y)
        return true
    }
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Menu && map.active
    Keys.onMenuPressed: event => event.accepted = map.openKeyedMenu()
    Keys.onPressed: event => {
        if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))
            event.accepted = map.openKeyedMenu()
    }

    // Stand-ins for the focus's own tiles, so a screen reader can list them.
    Repeater {
        model: map.visible ? map.partLabels : []
        delegate: Item {
            required property string modelData
            required property int index
            readonly property point at: map.width > 0 ? map.partPoint(index) : Qt.point(0, 0)
            x: at.x
            y: at.y
            width: 1
            height: 1
            Accessible.role: Accessible.ListItem
            Accessible.name: modelData
            Accessible.selectable: true
            Accessible.selected: index === map.activePart
        }
    }
    TapHandler {
        acceptedButtons: Qt.RightButton
        onTapped: point => {
            const node = map.nodeAt(point.position.x, point.position.y)
            if (node.valid) map.menu.openFor(node, map, point.position.x, point.position.y)
        }
    }
    HoverHandler { id: pointer }
    FocusRing {
        shown: map.keyFocus
        radius: 4
    }

    // Beside the pointer while it is over the tiles, else over the middle of the tile singled out.
    Rectangle {
        id: label
        objectName: "tileLabel"
        visible: map.active
        z: 5
        readonly property point anchor: pointer.hovered
                                        ? Qt.point(pointer.point.position.x + 14, pointer.point.position.y + 18)
                                        : Qt.point(map.activeRect.x + map.activeRect.width / 2 - width / 2,
                                                   map.activeRect.y + map.activeRect.height / 2 - height / 2)
        x: Math.max(0, Math.min(map.width - width, anchor.x + width > map.width && pointer.hovered
                                                   ? anchor.x - width - 28 : anchor.x))
        y: Math.max(0, Math.min(map.height - height, anchor.y + height > map.height && pointer.hovered
                                                     ? anchor.y - height - 36 : anchor.y))
        width: Math.min(map.width, labelText.implicitWidth + 16)
        height: labelText.implicitHeight + 10
        radius: 6
        color: Theme.alpha(Theme.window, 0.94)
        border.width: 1
        border.color: Theme.alpha(Theme.text, 0.15)
        UText {
            id: labelText
            objectName: "tileLabelText"
            anchors.centerIn: parent
            width: Math.min(implicitWidth, map.width - 16)
            text: map.activeLabel
            size: 12
            elide: Text.ElideMiddle
            maximumLineCount: 1
            Accessible.ignored: true
        }
    }
}
