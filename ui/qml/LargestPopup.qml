import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// The largest files anywhere below a folder, maybe only those untouched for a while. Each row
// acts as any row does; Enter or a click shows the item in its folder on the folder tab.
Popup {
    id: popup
    required property Model model

    // What had the keys before: closing gives them back.
    property Item opener: null

    function openFor(folder, item) {
        opener = item
        found.age = 0
        found.folder = folder
        open()
    }

    LargestView {
        id: found
        model: popup.model
    }

    anchors.centerIn: parent
    width: Math.min(760, popup.parent.width - 80)
    height: Math.min(560, popup.parent.height - 60)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // A reader names the dialog by the popup's own item, which QML cannot reach; a second dialog
    // inside it was read as an unnamed one around the named.
    function nameForReader() {
        Views.nameForReader(popup, popup.contentItem ? popup.contentItem.parent : null, heading.text)
    }
    onAboutToShow: nameForReader()
    onOpened: list.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
        if (opener && opener.visible) opener.forceActiveFocus(Qt.TabFocusReason)
        opener = null
        found.folder = Views.none()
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
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            UText {
                id: heading
                onTextChanged: popup.nameForReader()
                Layout.fillWidth: true
                text: found.title
                size: 15
                weight: Font.DemiBold
                elide: Text.ElideMiddle
                maximumLineCount: 1
            }
            TabPicker {
                objectName: "agePicker"
                titles: found.ageTitles
                selection: found.age
                onPicked: index => found.age = index
                Accessible.name: Texts.ageName
            }
        }
        UText {
            objectName: "largestNote"
            Layout.fillWidth: true
            text: found.note
            size: 11
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
        ListView {
            id: list
            objectName: "largestList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: found.rows
            activeFocusOnTab: true
            // A new age fills the list afresh, with no row current yet.
            onActiveFocusChanged: {
                if (!activeFocus) return
                if (currentIndex < 0 && count > 0) currentIndex = 0
                if (currentItem) currentItem.forceActiveFocus()
            }
            Accessible.role: Accessible.List
            Accessible.name: heading.text
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: NodeRow {
                width: ListView.view.width - 8
                focus: ListView.isCurrentItem
                model: popup.model
                largest: found.largest
                detail: Views.parentDisplay(node)
                columns: true
                filesWidth: 0
                goesToItem: true
                onWent: popup.close()
            }
            UText {
                anchors.centerIn: parent
                visible: list.count === 0
                text: Texts.noLargeFiles
                color: Theme.secondary
            }
        }
        PlainButton {
            objectName: "closeLargest"
            Layout.alignment: Qt.AlignRight
            text: Texts.closeLabel
            onClicked: popup.close()
        }
    }
}
