import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// Copies of the same file below a folder: the search with its progress, then the groups, each
// with the copy it keeps, and one button that moves the others to the Trash.
Popup {
    id: popup
    required property Model model
    readonly property DupesControl copies: model.copies

    // Where the keys were when the search began: closing gives them back.
    property Item opener: null

    Connections {
        target: popup.copies
        function onShownChanged() {
            if (popup.copies.shown) {
                popup.opener = popup.parent ? popup.parent.Window.activeFocusItem : null
                popup.open()
            } else {
                popup.close()
            }
        }
        // The stop button goes with the search: the keys go on to the list.
        function onSearchingChanged() {
            if (!popup.copies.searching && popup.opened && !list.activeFocus) list.forceActiveFocus(Qt.TabFocusReason)
        }
    }

    anchors.centerIn: parent
    width: Math.min(780, popup.parent.width - 80)
    height: Math.max(320, popup.parent.height - 80)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    // A reader names the dialog by its heading; the popup's own item is out of QML's reach, and
    // a second dialog inside it was read as an unnamed one around the named.
    function nameForReader() {
        Views.nameForReader(popup, popup.contentItem ? popup.contentItem.parent : null, heading.text)
    }
    onAboutToShow: nameForReader()
    onOpened: {
        const first = popup.copies.searching ? stopButton : list
        first.forceActiveFocus(Qt.TabFocusReason)
    }
    onClosed: {
        if (popup.copies.shown) popup.copies.close()
        if (opener && opener.visible) opener.forceActiveFocus(Qt.TabFocusReason)
        opener = null
    }
    padding: 18
    background: Rectangle {
        radius: 14
        color: Theme.dark ? "#2c2d31" : "#ffffff"
        border.color: Theme.alpha(Theme.text, 0.18)
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 10

        UText {
            id: heading
            objectName: "copiesHeading"
            onTextChanged: popup.nameForReader()
            Layout.fillWidth: true
            text: BatchTexts.heading(popup.copies.folderTitle)
            size: 15
            weight: Font.DemiBold
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }

        RowLayout {
            visible: popup.copies.searching || popup.copies.progress !== ""
            Layout.fillWidth: true
            spacing: 12
            UText {
                objectName: "copiesProgress"
                Layout.fillWidth: true
                text: popup.copies.progress
                color: Theme.secondary
                elide: Text.ElideRight
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            PlainButton {
                id: stopButton
                objectName: "stopCopies"
                visible: popup.copies.searching
                text: BatchTexts.stopLabel
                tint: Theme.accent
                onClicked: popup.copies.stop()
            }
        }

        UText {
            objectName: "copiesSummary"
            Layout.fillWidth: true
            visible: text !== ""
            text: popup.copies.summary
            size: 14
            weight: Font.DemiBold
            wrapMode: Text.Wrap
        }
        UText {
            objectName: "copiesNotes"
            Layout.fillWidth: true
            visible: text !== ""
            text: popup.copies.notes
            size: 11
            color: Theme.secondary
        }

        RowLayout {
            visible: list.count > 0
            spacing: 8
            UText {
                text: BatchTexts.ruleLabel
                color: Theme.secondary
            }
            ComboBox {
                id: rule
                objectName: "keepRule"
                Layout.preferredWidth: 300
                model: popup.copies.rules
                currentIndex: popup.copies.rule
                onActivated: index => popup.copies.rule = index
                Accessible.name: BatchTexts.ruleLabel + displayText
                background: Rectangle {
                    implicitHeight: 30
                    radius: 8
                    color: Theme.alpha(Theme.text, rule.pressed ? 0.12 : 0.06)
                }
                contentItem: UText {
                    leftPadding: 10
                    rightPadding: rule.indicator ? rule.indicator.width : 0
                    text: rule.displayText
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideMiddle
                }
                FocusRing { shown: rule.visualFocus; radius: 8 }
            }
        }

        ListView {
            id: list
            objectName: "copiesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: popup.copies.groups
            spacing: 6
            // Room for the current group's focus ring.
            topMargin: 3
            leftMargin: 3
            activeFocusOnTab: count > 0 || footerItem && footerItem.height > 0
            keyNavigationEnabled: true
            boundsBehavior: Flickable.StopAtBounds
            highlightMoveDuration: 0
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Accessible.role: Accessible.List
            Accessible.name: BatchTexts.title
            // Left and Right choose which copy of the current group stays.
            Keys.onLeftPressed: popup.copies.step(list.currentIndex, -1)
            Keys.onRightPressed: popup.copies.step(list.currentIndex, 1)
            // A new list starts on its first group.
            onCountChanged: if (count > 0 && currentIndex < 0) currentIndex = 0

            delegate: Rectangle {
                id: group
                objectName: "copyGroup"
                required property int index
                required property var copies
                required property int kept
                required property string held
                required property string described
                required property string spoken
                readonly property bool current: ListView.isCurrentItem
                // The reader follows the keys to the current group, and hears it once, as a whole.
                focus: current
                width: ListView.view.width - 14
                implicitHeight: groupColumn.implicitHeight + 16
                radius: 10
                color: Theme.alpha(Theme.text, group.current ? 0.08 : 0.04)
                Accessible.role: Accessible.ListItem
                Accessible.name: group.spoken
                Accessible.selectable: true
                Accessible.selected: group.current
                Accessible.focusable: true
                FocusRing { shown: group.current && list.activeFocus; radius: 10 }

                // The group's name reads all of it: its parts are not read again.
                ColumnLayout {
                    id: groupColumn
                    x: 10
                    y: 8
                    width: parent.width - 20
                    spacing: 4
                    RowLayout {
                        Layout.fillWidth: true
                        UText {
                            Accessible.ignored: true
                            text: group.described
                            weight: Font.DemiBold
                        }
                        UText {
                            Accessible.ignored: true
                            objectName: "groupLeft"
                            Layout.fillWidth: true
                            visible: group.held !== ""
                            text: group.held
                            size: 11
                            color: Theme.orange
                            elide: Text.ElideRight
                        }
                    }
                    Repeater {
                        model: group.copies
                        delegate: RowLayout {
                            id: copyRow
                            objectName: "copyRow"
                            required property var modelData
                            required property int index
                            Layout.fillWidth: true
                            spacing: 8
                            Rectangle {
                                objectName: copyRow.modelData.kept ? "keptMark" : "goesMark"
                                Layout.preferredWidth: 64
                                Layout.preferredHeight: 20
                                radius: 10
                                color: copyRow.modelData.kept ? Theme.alpha(Theme.green, 0.22)
                                     : copyRow.modelData.going ? Theme.alpha(Theme.red, 0.16) : "transparent"
                                UText {
                                    Accessible.ignored: true
                                    anchors.centerIn: parent
                                    text: copyRow.modelData.kept ? BatchTexts.keepMark
                                        : copyRow.modelData.going ? BatchTexts.goesMark : ""
                                    size: 11
                                }
                            }
                            UText {
                                Accessible.ignored: true
                                Layout.fillWidth: true
                                text: copyRow.modelData.path
                                elide: Text.ElideMiddle
                                maximumLineCount: 2
                                opacity: copyRow.modelData.why === "" ? 1 : 0.6
                            }
                            UText {
                                Accessible.ignored: true
                                text: copyRow.modelData.why !== "" ? copyRow.modelData.why : copyRow.modelData.note
                                visible: text !== ""
                                Layout.maximumWidth: 220
                                size: 11
                                color: Theme.orange
                                elide: Text.ElideRight
                            }
                            UText {
                                Accessible.ignored: true
                                text: Texts.categoryTitle(copyRow.modelData.category)
                                size: 11
                                color: Theme.secondary
                            }
                            UText {
                                Accessible.ignored: true
                                text: copyRow.modelData.date
                                size: 11
                                color: Theme.secondary
                            }
                            TapHandler {
                                onTapped: {
                                    list.currentIndex = group.index
                                    list.forceActiveFocus(Qt.MouseFocusReason)
                                    if (group.held === "") popup.copies.keep(group.index, copyRow.index)
                                }
                            }
                        }
                    }
                }
            }

            // What could not be read, as the scan lists it.
            footer: Column {
                width: list.width - 14
                topPadding: places.count > 0 ? 10 : 0
                spacing: 2
                Repeater {
                    id: places
                    model: popup.copies.unreadablePlaces
                    delegate: UText {
                        required property placeValue modelData
                        width: parent.width
                        text: BatchTexts.placeLine(modelData.display, modelData.reason)
                        size: 11
                        color: Theme.secondary
                        elide: Text.ElideMiddle
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 16
            Item { Layout.fillWidth: true }
            PlainButton {
                objectName: "trashRest"
                visible: list.count > 0
                enabled: popup.copies.goingCount > 0
                text: BatchTexts.trashRestOf(popup.copies.goingCount, popup.copies.goingBytes)
                tint: Theme.red
                onClicked: popup.copies.trashRest()
            }
            PlainButton {
                objectName: "closeCopies"
                text: Texts.closeLabel
                onClicked: popup.close()
            }
        }
    }
}
