import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// One folder at a time: where we are, the rings, the selected item, and the folder's children.
ColumnLayout {
    id: tab
    required property Model model
    readonly property nodeRef current: view.current
    readonly property nodeRef selection: model.selected
    // Several rows are picked at once: the panel shows their count and total.
    readonly property bool several: model.pickCount > 1
    // Where the keys go when the tab replaces the one that had them.
    readonly property Item keyTarget: list
    spacing: 0

    // The menu of a ring segment and of the selection panel.
    ItemMenu {
        id: itemMenu
        model: tab.model
    }

    FolderView {
        id: view
        model: tab.model
        dark: Theme.dark
    }

    // The largest files anywhere below the folder shown, or below the folder row that has the keys.
    Shortcut {
        sequence: "Ctrl+L"
        onActivated: {
            const row = list.currentItem as NodeRow
            Views.askLargest(list.activeFocus && row && row.node.isDirectory ? row.node : tab.current)
        }
    }

    // Up a folder, as the breadcrumb and the ring's centre do.
    Shortcut {
        sequences: ["Backspace", "Alt+Up"]
        enabled: tab.current.parent.valid
        onActivated: view.up()
    }

    RowLayout {
        id: breadcrumb
        objectName: "breadcrumb"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 14
        Layout.bottomMargin: 8
        spacing: 4
        // The current folder keeps its whole name while its ancestors can still give way. From
        // the tab's width: the row's own is what this decides.
        readonly property real currentRoom: tab.width - 32 - nav.implicitWidth - folderSize.implicitWidth - findCopies.implicitWidth - 20
                                          - (view.crumbs.length - 1 - folded) * 58
        // Deep down even a few letters per ancestor would push the current folder out: the
        // crumbs after the first fold into one that leads to the last of them.
        readonly property int kept: Math.max(1, Math.floor((tab.width - 32 - nav.implicitWidth - folderSize.implicitWidth
                                                            - findCopies.implicitWidth - 20 - 240) / 58))
        readonly property int folded: Math.max(0, view.crumbs.length - 1 - kept)

        Row {
            id: nav
            Layout.rightMargin: 4
            SymbolButton {
                objectName: "backButton"
                symbol: "chevron.left"
                available: tab.model.canGoBack
                tip: Texts.backTip
                onClicked: tab.model.back()
            }
            SymbolButton {
                objectName: "upButton"
                symbol: "arrow.up"
                available: tab.current.parent.valid
                tip: Texts.upTip
                onClicked: view.up()
            }
        }
        // Up is the tab's Backspace and Alt+Up above.
        Shortcut {
            sequence: "Alt+Left"
            onActivated: tab.model.back()
        }

        Repeater {
            model: view.crumbs
            delegate: RowLayout {
                id: crumb
                required property nodeRef modelData
                required property int index
                readonly property bool last: index === view.crumbs.length - 1
                // The first folded crumb stands for all of them; the others are not drawn.
                readonly property bool fold: breadcrumb.folded > 0 && index === 1
                visible: index < 1 || index > breadcrumb.folded || fold
                spacing: 4
                // Short of room, the ancestors shrink towards a few letters before the current
                // folder's name does.
                Layout.fillWidth: true
                Icon {
                    visible: crumb.index > 0
                    name: "chevron.right"
                    size: 10
                    tint: Theme.secondary
                }
                PlainButton {
                    objectName: "crumb" + crumb.index
                    visible: !crumb.last
                    Layout.fillWidth: true
                    Layout.minimumWidth: Math.min(implicitWidth, 36)
                    Layout.preferredWidth: Math.min(implicitWidth, 180)
                    Layout.maximumWidth: Math.min(implicitWidth, 180)
                    text: crumb.fold ? Texts.foldedCrumbs : (view.crumbTitles[crumb.index] ?? "")
                    onClicked: view.go(crumb.fold ? view.crumbs[breadcrumb.folded] : crumb.modelData)
                }
                UText {
                    objectName: crumb.last ? "currentCrumb" : ""
                    visible: crumb.last
                    Layout.fillWidth: true
                    Layout.minimumWidth: Math.max(0, Math.min(implicitWidth, breadcrumb.currentRoom))
                    Layout.preferredWidth: implicitWidth
                    text: view.crumbTitles[crumb.index] ?? ""
                    weight: Font.DemiBold
                    elide: Text.ElideMiddle
                    maximumLineCount: 1
                }
            }
        }
        Item { Layout.fillWidth: true }
        // Copies of the same file below the folder shown.
        SymbolButton {
            id: findCopies
            objectName: "findCopiesButton"
            symbol: "doc.on.doc"
            readonly property string why: tab.model.refusal(Model.FindCopies, tab.current)
            available: why === ""
            tip: why === "" ? BatchTexts.findLabel : why
            onClicked: tab.model.findCopies(tab.current)
        }
        UText {
            id: folderSize
            objectName: "folderSize"
            text: Texts.format(view.currentSize)
            color: Theme.secondary
        }
    }

    RowLayout {
        id: columns
        Layout.fillWidth: true
        Layout.fillHeight: true
        spacing: 0

        // The ring keeps its 320 minimum even where the column is shorter than that (a small
        // window): the column then scrolls, so the selection panel below stays in reach.
        Flickable {
            id: leftScroll
            objectName: "leftColumn"
            // 440 for the column's content, padded 12 on either side; on a large window the
            // column grows with the card, up to half of it, as far as its height lets the ring.
            Layout.preferredWidth: Math.max(464, Math.min(columns.width / 2, height - panel.implicitHeight - 17 + 24))
            Layout.maximumWidth: Layout.preferredWidth
            Layout.fillHeight: true
            contentWidth: width
            contentHeight: left.height
            interactive: contentHeight > height
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            ScrollBar.vertical: ScrollBar { policy: leftScroll.interactive ? ScrollBar.AlwaysOn : Theme.animated ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

            ColumnLayout {
                id: left
                x: 12
                width: leftScroll.width - 24
                height: Math.max(leftScroll.height, implicitHeight)
                spacing: 8
                // The ring shrinks with a short window so that it and the panel below stay in
                // sight; the panel's height does not depend on the selection, so the ring keeps
                // its size and place when an item is selected.
                readonly property real ringSize: Math.max(160, Math.floor(Math.min(width, leftScroll.height - panel.implicitHeight - 17)))

                Item {
                    id: stage
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: left.ringSize
                    Layout.preferredHeight: left.ringSize

                    // A new focus fades in and grows from 0.9 about the centre while the old
                    // one fades out and shrinks to 0.9.
                    property nodeRef shown
                    ParallelAnimation {
                        id: appear
                        NumberAnimation { targets: [ring, centre, tileMap]; property: "opacity"; from: 0; to: 1; duration: 250; easing.type: Easing.InOutQuad }
                        NumberAnimation { targets: [ring, centre, tileMap]; property: "scale"; from: 0.9; to: 1; duration: 250; easing.type: Easing.InOutQuad }
                    }
                    ParallelAnimation {
                        id: disappear
                        NumberAnimation { target: leaving; property: "opacity"; from: 1; to: 0; duration: 250; easing.type: Easing.InOutQuad }
                        NumberAnimation { target: leaving; property: "scale"; from: 1; to: 0.9; duration: 250; easing.type: Easing.InOutQuad }
                        onFinished: leaving.focusNode = Views.none()
                    }

                    SunburstItem {
                        id: leaving
                        objectName: "leavingRing"
                        anchors.fill: parent
                        enabled: false
                        visible: disappear.running && !FolderChart.tiles
                        dark: Theme.dark
                        accent: Theme.accent
                    }

                    // The tiles take the ring's place when chosen; the ring keeps its layout for
                    // the rows' colours and the animations it drives.
                    TileMap {
                        id: tileMap
                        anchors.fill: parent
                        // Below the switch, which sits in the ring's empty corner.
                        anchors.topMargin: chartSwitch.height + 6
                        visible: FolderChart.tiles
                        menu: itemMenu
                        focusNode: tab.current
                        selected: tab.selection
                        revision: view.revision
                        onOpen: node => view.go(node)
                        onSelect: node => tab.model.selected = node
                    }

                    SunburstItem {
                        id: ring
                        objectName: "ring"
                        anchors.fill: parent
                        visible: !FolderChart.tiles
                        focusNode: tab.current
                        selected: tab.selection
                        revision: view.revision
                        dark: Theme.dark
                        accent: Theme.accent
                        onFocusNodeChanged: {
                            leaving.focusNode = stage.shown
                            stage.shown = focusNode
                            if (!Theme.animated) return
                            if (leaving.focusNode.valid)
                                disappear.restart()
                            appear.restart()
                        }
                        onOpen: node => view.go(node)
                        onUp: view.up()
                        onSelect: node => tab.model.selected = node
                        activeFocusOnTab: true
                        Accessible.role: Accessible.List
                        Accessible.name: Texts.ringName
                        Accessible.description: activeLabel
                        Accessible.focusable: true
                        // The Menu key and Shift+F10 open the menu of the segment the keys single out.
                        function openKeyedMenu() {
                            const at = ring.activePoint()
                            const node = ring.nodeAt(at.x, at.y)
                            if (!node.valid) return false
                            itemMenu.openFor(node, ring, at.x, at.y)
                            return true
                        }
                        Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Menu && ring.active
                        Keys.onMenuPressed: event => event.accepted = ring.openKeyedMenu()
                        Keys.onPressed: event => {
                            if (event.key === Qt.Key_F10 && (event.modifiers & Qt.ShiftModifier))
                                event.accepted = ring.openKeyedMenu()
                        }

                        // Stand-ins for the segments, so a screen reader can list them.
                        Repeater {
                            model: ring.partLabels
                            delegate: Item {
                                required property string modelData
                                required property int index
                                readonly property point at: ring.width > 0 ? ring.partPoint(index) : Qt.point(0, 0)
                                x: at.x
                                y: at.y
                                width: 1
                                height: 1
                                Accessible.role: Accessible.ListItem
                                Accessible.name: modelData
                                Accessible.selectable: true
                                Accessible.selected: index === ring.activePart
                            }
                        }
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: point => {
                                const node = ring.nodeAt(point.position.x, point.position.y)
                                if (node.valid) itemMenu.openFor(node, ring, point.position.x, point.position.y)
                            }
                        }
                    }
                    FocusRing {
                        anchors.fill: ring
                        shown: ring.keyFocus
                        radius: width / 2
                    }

                    // The ring or the tiles, in the square's top right corner, which the ring
                    // leaves empty.
                    ChartSwitch {
                        id: chartSwitch
                        anchors.top: parent.top
                        anchors.right: parent.right
                        z: 2
                    }

                    Column {
                        id: centre
                        visible: !FolderChart.tiles
                        anchors.centerIn: parent
                        width: 1.7 * ring.discRadius
                        spacing: 2
                        Icon {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: ring.overCenter && ring.hasParent
                            name: "arrow.up"
                            size: 11
                            tint: Theme.secondary
                        }
                        UText {
                            objectName: "centerName"
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            // Broken as the dialogs break Japanese: no character left alone.
                            text: Texts.broken(ring.active ? ring.activeName : (view.crumbTitles[view.crumbTitles.length - 1] ?? ""),
                                               font, width)
                            size: 13
                            weight: Font.DemiBold
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                        UText {
                            objectName: "centerSize"
                            width: parent.width
                            height: 26
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            text: Texts.format(ring.active ? ring.activeBytes : view.currentSize)
                            size: 18
                            weight: Font.DemiBold
                            color: ring.active ? ring.activeColor : Theme.text
                            fontSizeMode: Text.HorizontalFit
                            minimumPixelSize: 11
                        }
                        UText {
                            anchors.horizontalCenter: parent.horizontalCenter
                            visible: ring.active
                            text: ring.activeShare
                            size: 11
                            color: Theme.secondary
                        }
                    }
                }

                Item {
                    id: panel
                    objectName: "selectionPanel"
                    Layout.fillWidth: true
                    implicitHeight: selectedRow.implicitHeight + 20

                    UText {
                        id: hint
                        visible: !tab.selection.valid
                        anchors.centerIn: parent
                        text: FolderChart.tiles ? Texts.tilesSelectionHint : Texts.selectionHint
                        size: 11
                        color: Theme.secondary
                    }
                    Rectangle {
                        visible: tab.selection.valid
                        anchors.fill: parent
                        radius: 12
                        color: Theme.alpha(Theme.text, 0.06)
                        TapHandler {
                            acceptedButtons: Qt.RightButton
                            onTapped: point => itemMenu.openFor(tab.selection, parent, point.position.x, point.position.y)
                        }
                        RowLayout {
                            id: selectedRow
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 6
                            Icon {
                                name: tab.selection.isDirectory ? "folder.fill" : "doc.fill"
                                tint: Theme.secondary
                                size: 16
                            }
                            ColumnLayout {
                                Layout.fillWidth: true
                                spacing: 1
                                UText {
                                    objectName: "selectedTitle"
                                    Layout.fillWidth: true
                                    text: tab.several ? BatchTexts.picked(tab.model.pickCount) : tab.selection.title
                                    elide: Text.ElideMiddle
                                    maximumLineCount: 1
                                }
                                UText {
                                    objectName: "selectedSize"
                                    text: Texts.format(tab.several ? tab.model.pickedBytes : view.selectedSize)
                                    size: 11
                                    color: Theme.secondary
                                }
                            }
                            SymbolButton {
                                objectName: "revealSelected"
                                symbol: "magnifyingglass"
                                readonly property string why: tab.model.refusal(Model.Reveal, tab.selection)
                                available: why === ""
                                tip: why === "" ? Texts.revealTip : why
                                onClicked: tab.model.reveal(tab.selection)
                            }
                            SymbolButton {
                                objectName: "trashSelected"
                                // Several picked: each is judged on its own after the one question.
                                readonly property string why: tab.several ? "" : tab.model.refusal(Model.Trash, tab.selection)
                                symbol: "trash"
                                available: why === ""
                                tip: why === "" ? Texts.trashLabel : why
                                onClicked: tab.several ? tab.model.trashAll(tab.model.picks) : tab.model.trash(tab.selection)
                            }
                        }
                    }
                }

                Item { Layout.fillHeight: true }
            }
        }

        Rectangle {
            Layout.fillHeight: true
            Layout.preferredWidth: 1
            color: Theme.alpha(Theme.text, 0.12)
            opacity: 0.5
        }

        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0

            ColumnHeader {
                id: columnHeader
                objectName: "columnHeader"
                view: view
                Layout.fillWidth: true
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.topMargin: 4
            }

            ListView {
                id: list
                objectName: "childList"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                model: view.children
                activeFocusOnTab: true
                // Coming back by Tab lands on the current row, not on the row action the list's
                // focus scope last held (hidden again by then).
                onActiveFocusChanged: if (activeFocus && currentItem) currentItem.forceActiveFocus()
                // A folder shown with an item already selected (the search went to it) starts the
                // keys on that item's row.
                function showSelected() {
                    for (let i = 0; i < view.children.count; ++i)
                        if (view.children.at(i).same(tab.selection)) {
                            currentIndex = i
                            return
                        }
                }
                onCountChanged: showSelected()
                Component.onCompleted: showSelected()
                Connections {
                    target: tab.model
                    function onWentTo() { list.showSelected() }
                }
                Accessible.role: Accessible.List
                // The folder as its crumb names it: the scanned root by its place ("ホーム").
                Accessible.name: view.crumbTitles.length > 0 ? view.crumbTitles[view.crumbTitles.length - 1] : tab.current.title
                leftMargin: 16
                rightMargin: 16
                topMargin: 4
                bottomMargin: 8
                boundsBehavior: Flickable.StopAtBounds
                ScrollBar.vertical: ScrollBar { policy: Theme.animated ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff }

                // Rows of a new folder fade in with the ring.
                opacity: ring.opacity

                delegate: NodeRow {
                    id: childRow
                    required property color rowColor
                    required property bool colored
                    width: ListView.view.width - 32
                    focus: ListView.isCurrentItem
                    whole: tab.current.size
                    model: tab.model
                    barColor: colored ? rowColor : Theme.secondary
                    largest: view.largest
                    columns: true
                    filesWidth: columnHeader.filesWidth
                    changedWidth: columnHeader.changedWidth
                    // Under the pointer on the ring or the tiles: this row or something inside it.
                    marked: (FolderChart.tiles ? tileMap.activeChild : ring.activeChild).same(childRow.node)
                    // And the other way: the pointer on this row lights its segment and its tile.
                    onHoverChanged: {
                        for (const chart of [ring, tileMap]) {
                            if (childRow.hover)
                                chart.linked = childRow.node
                            else if (chart.linked.same(childRow.node))
                                chart.linked = Views.none()
                        }
                    }
                }
                footer: Item {
                    width: ListView.view.width - 32
                    height: view.rest >= 1 ? small.implicitHeight : 0
                    visible: view.rest >= 1
                    SizeRow {
                        id: small
                        objectName: "smallFiles"
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.leftMargin: 10
                        // Its bar ends where the rows' bars end, before their columns and buttons.
                        anchors.rightMargin: 72 + columnHeader.filesWidth + columnHeader.changedWidth + 16
                        title: Texts.smallFiles
                        bytes: view.rest
                        fraction: view.rest / Math.max(view.largest, 1)
                        barColor: Theme.secondary
                        symbol: "ellipsis"
                    }
                }
            }
        }
    }
}
