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
    property bool hover: hoverHandler.hovered
    // Shown as under the pointer while something else points at it (its ring segment).
    property bool marked: false
    readonly property bool trashable: Views.canTrash(node)

    objectName: "nodeRow"
    implicitHeight: content.implicitHeight
    radius: 10
    color: model.selected.valid && model.selected.same(node) ? Theme.alpha(Theme.accent, 0.14)
         : hover || marked ? Theme.alpha(Theme.text, 0.05) : "transparent"
    Behavior on color { ColorAnimation { duration: 120; easing.type: Easing.OutQuad } }

    HoverHandler { id: hoverHandler }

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
            TapHandler {
                onTapped: {
                    if (row.node.isDirectory && row.node.childCount > 0) {
                        row.model.folder = row.node
                        row.model.selected = Views.none()
                        row.model.tab = ResultTab.Folders
                    } else {
                        row.model.selected = row.node
                    }
                }
            }
        }
        Row {
            spacing: 6
            opacity: row.hover ? 1 : 0
            Behavior on opacity { NumberAnimation { duration: 120; easing.type: Easing.OutQuad } }
            CircleButton {
                objectName: "revealButton"
                symbol: "magnifyingglass"
                tip: Texts.revealTip
                onClicked: row.model.reveal(row.node)
            }
            CircleButton {
                objectName: "trashButton"
                symbol: "trash"
                tip: "ゴミ箱に入れる"
                visible: row.trashable
                onClicked: row.model.trash(row.node)
            }
            Item {
                width: 24
                height: 24
                visible: !row.trashable
            }
        }
    }
}
