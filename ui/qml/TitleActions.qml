import QtQuick
import QtQuick.Controls.Basic
import QtQml
import Tokiro

// The records menu and the rescan / another-place buttons in the window's top-right corner.
Rectangle {
    id: actions
    required property Model model
    readonly property bool recordsAvailable: model.history.length > 0 && !model.scanning
    readonly property bool resultShown: model.hasResult && !model.scanning

    implicitWidth: row.implicitWidth
    implicitHeight: 26
    radius: height / 2
    color: recordsAvailable || resultShown ? Theme.alpha(Theme.text, 0.08) : "transparent"

    component Separator: Rectangle {
        width: 0.5
        height: 14
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        color: Theme.alpha(Theme.text, 0.12)
    }

    Row {
        id: row
        height: parent.height

        PlainButton {
            id: recordsButton
            objectName: "recordsButton"
            visible: actions.recordsAvailable
            height: parent.height
            leftPadding: 12
            rightPadding: 12
            text: Texts.recordsLabel
            hoverEnabled: true
            ToolTip.visible: hovered && !recordsMenu.visible
            ToolTip.delay: 600
            ToolTip.text: Texts.recordsTip
            onClicked: recordsMenu.popup(recordsButton, 0, recordsButton.height + 4)

            ThemedMenu {
                id: recordsMenu
                objectName: "recordsMenu"
                title: Texts.recordsLabel
                width: 340
                // Instantiators put the records before the separator and the submenu; a
                // Repeater inside a Menu would append them after the static items. They build
                // their entries only while their menu is open: an index of a thousand records
                // made two thousand entries at every start and after every save.
                Instantiator {
                    active: recordsMenu.visible
                    model: actions.model.history
                    delegate: MenuItem {
                        required property entryRef modelData
                        text: Texts.recordLabel(modelData)
                        Accessible.onPressAction: triggered()
                        onTriggered: actions.model.open(modelData)
                    }
                    onObjectAdded: (index, object) => recordsMenu.insertItem(index, object)
                    onObjectRemoved: (index, object) => recordsMenu.removeItem(object)
                }
                MenuSeparator {}
                ThemedMenu {
                    id: deleteMenu
                    objectName: "deleteMenu"
                    title: Texts.deleteLabel
                    width: 340
                    Instantiator {
                        active: deleteMenu.visible
                        model: actions.model.history
                        delegate: MenuItem {
                            required property entryRef modelData
                            text: Texts.recordLabel(modelData)
                            Accessible.onPressAction: triggered()
                            // The confirmation is modal: the menus must be gone before it shows,
                            // or they stay drawn behind it. Closed, they no longer hold this entry.
                            onTriggered: {
                                const model = actions.model
                                const entry = modelData
                                const menus = [deleteMenu, recordsMenu]
                                for (const menu of menus)
                                    menu.close()
                                model.deleteRecord(entry)
                            }
                        }
                        onObjectAdded: (index, object) => deleteMenu.insertItem(index, object)
                        onObjectRemoved: (index, object) => deleteMenu.removeItem(object)
                    }
                }
            }
        }
        Separator { visible: actions.recordsAvailable && actions.resultShown }
        PlainButton {
            visible: actions.resultShown
            height: parent.height
            leftPadding: 12
            rightPadding: 12
            text: Texts.rescanAllLabel
            opacity: actions.model.imported ? 0.35 : 1
            hoverEnabled: true
            ToolTip.visible: hovered && actions.model.imported
            ToolTip.delay: 500
            ToolTip.text: Texts.foreignTip
            onClicked: actions.model.rescan()
        }
        Separator { visible: actions.resultShown }
        PlainButton {
            objectName: "otherPlace"
            visible: actions.resultShown
            height: parent.height
            leftPadding: 12
            rightPadding: 12
            text: Texts.elsewhereLabel
            onClicked: actions.model.leaveResults()
        }
    }
}
