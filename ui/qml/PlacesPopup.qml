import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// The places a walk could not read, each with why and a way to show it in the file manager.
Popup {
    id: popup
    required property Model model

    // The button that opened the list: closing gives it the keys back.
    property Item opener: null

    function openFrom(item) {
        opener = item
        open()
    }

    anchors.centerIn: parent
    width: Math.min(620, popup.parent.width - 80)
    height: Math.min(460, popup.parent.height - 80)
    modal: true
    // The keys move into the list, so Tab walks its buttons and Escape closes it.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // A reader names the dialog by its heading and describes it by the note above the list. The
    // popup's own item is out of QML's reach, and a second dialog inside it was read as an
    // unnamed one around the named.
    function describeForReader() {
        const item = popup.contentItem ? popup.contentItem.parent : null
        Views.nameForReader(popup, item, heading.text)
        Views.describeForReader(popup, item, note.visible ? note.text : "")
    }
    onAboutToShow: describeForReader()
    onOpened: closeButton.forceActiveFocus(Qt.TabFocusReason)
    onClosed: {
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
            onTextChanged: popup.describeForReader()
            text: Texts.unreadableButton(popup.model.unreadable)
            size: 15
            weight: Font.DemiBold
        }
        UText {
            id: note
            objectName: "placesNote"
            Layout.fillWidth: true
            visible: text !== ""
            text: list.count === 0 ? Texts.placesUnknown : popup.model.unreadableCut ? Texts.placesCutNote : ""
            onTextChanged: popup.describeForReader()
            size: 11
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
        ListView {
            id: list
            objectName: "placesList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: popup.model.unreadablePlaces
            // One Tab stop: the arrows walk the places, Return shows one.
            activeFocusOnTab: true
            onActiveFocusChanged: if (activeFocus && currentItem) currentItem.forceActiveFocus()
            Accessible.role: Accessible.List
            Accessible.name: heading.text
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            delegate: RowLayout {
                id: place
                required property placeValue modelData
                readonly property string why: popup.model.placeRefusal(modelData)
                objectName: "place"
                width: ListView.view.width
                spacing: 8
                focus: ListView.isCurrentItem
                Accessible.role: Accessible.ListItem
                Accessible.name: Texts.sentence([modelData.display, modelData.reason])
                Accessible.description: why
                Accessible.focusable: true
                Accessible.onPressAction: reveal()
                Keys.onReturnPressed: reveal()
                Keys.onEnterPressed: reveal()
                Keys.onSpacePressed: reveal()
                function reveal() { if (why === "") popup.model.revealPlace(modelData) }
                FocusRing { shown: place.activeFocus; gap: 0 }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    Layout.bottomMargin: 4
                    spacing: 1
                    UText {
                        Layout.fillWidth: true
                        text: place.modelData.display
                        elide: Text.ElideMiddle
                        maximumLineCount: 1
                    }
                    UText {
                        Layout.fillWidth: true
                        text: place.modelData.reason
                        size: 11
                        color: Theme.secondary
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                SymbolButton {
                    objectName: "revealPlace"
                    activeFocusOnTab: false
                    Accessible.ignored: true
                    symbol: "magnifyingglass"
                    readonly property string why: place.why
                    available: why === ""
                    tip: why === "" ? Texts.revealTip : why
                    onClicked: popup.model.revealPlace(place.modelData)
                }
            }
        }
        PlainButton {
            id: closeButton
            objectName: "closePlaces"
            Layout.alignment: Qt.AlignRight
            text: Texts.closeLabel
            // Orca reads a dialog's name but not its description as the keys come in, and the
            // keys come in here: the note is heard after the button.
            Accessible.description: note.visible ? note.text : ""
            onClicked: popup.close()
        }
    }
}
