import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// The settings: the names and paths the scans to come leave out.
Popup {
    id: popup
    required property Model model
    // Why the last change could not be kept; cleared by the next one.
    property string failure: ""
    property Item opener: null

    function openFrom(item) {
        opener = item
        failure = ""
        open()
    }
    function add() {
        failure = popup.model.addExclusion(field.text)
        if (failure === "") field.text = ""
    }

    anchors.centerIn: parent
    width: Math.min(560, popup.parent.width - 80)
    height: Math.min(440, popup.parent.height - 80)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // A reader names the dialog by the popup's own item, which QML cannot reach; a second dialog
    // inside it was read as an unnamed one around the named.
    function nameForReader() {
        Views.nameForReader(popup, popup.contentItem ? popup.contentItem.parent : null, SearchTexts.settingsTitle)
    }
    onAboutToShow: nameForReader()
    onOpened: field.forceActiveFocus(Qt.TabFocusReason)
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
            text: SearchTexts.settingsTitle
            size: 15
            weight: Font.DemiBold
        }
        UText {
            text: SearchTexts.exclusionsHeading
            weight: Font.DemiBold
        }
        UText {
            Layout.fillWidth: true
            text: SearchTexts.exclusionsHint
            size: 11
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            TextField {
                id: field
                objectName: "exclusionField"
                Layout.fillWidth: true
                placeholderText: SearchTexts.exclusionField
                color: Theme.text
                placeholderTextColor: Theme.secondary
                Accessible.name: SearchTexts.exclusionField
                background: Rectangle {
                    radius: 8
                    color: Theme.alpha(Theme.text, 0.06)
                    border.color: field.activeFocus ? Theme.accent : Theme.alpha(Theme.text, 0.2)
                }
                onAccepted: popup.add()
            }
            PillButton {
                objectName: "addExclusion"
                text: SearchTexts.exclusionAdd
                enabled: field.text.trim() !== ""
                onClicked: popup.add()
            }
        }
        UText {
            objectName: "settingsFailure"
            Layout.fillWidth: true
            visible: popup.failure !== ""
            text: popup.failure
            size: 11
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
        // Read out once as it appears: a reader is not told of a changed name it is not on.
        Announcer {
            text: popup.failure
            Accessible.role: Accessible.Notification
            Accessible.name: text
        }
        ListView {
            id: list
            objectName: "exclusionList"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: popup.model.exclusions
            boundsBehavior: Flickable.StopAtBounds
            activeFocusOnTab: count > 0
            keyNavigationEnabled: true
            Accessible.role: Accessible.List
            Accessible.name: SearchTexts.exclusionsHeading
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded }
            Keys.onDeletePressed: popup.failure = popup.model.removeExclusion(currentIndex)
            UText {
                anchors.centerIn: parent
                visible: list.count === 0
                text: SearchTexts.exclusionsNone
                color: Theme.secondary
            }
            delegate: RowLayout {
                id: entry
                required property string modelData
                required property int index
                width: ListView.view.width
                spacing: 8
                Accessible.role: Accessible.ListItem
                Accessible.name: modelData
                Rectangle {
                    Layout.fillWidth: true
                    Layout.preferredHeight: 30
                    radius: 8
                    color: entry.ListView.isCurrentItem && list.activeFocus ? Theme.alpha(Theme.accent, 0.14)
                                                                            : "transparent"
                    UText {
                        anchors.fill: parent
                        anchors.leftMargin: 8
                        verticalAlignment: Text.AlignVCenter
                        text: entry.modelData
                        elide: Text.ElideMiddle
                    }
                }
                PlainButton {
                    objectName: "removeExclusion"
                    text: SearchTexts.exclusionRemove
                    tint: Theme.secondary
                    Accessible.name: SearchTexts.exclusionRemove + " " + entry.modelData
                    onClicked: popup.failure = popup.model.removeExclusion(entry.index)
                }
            }
        }
        PlainButton {
            objectName: "closeSettings"
            Layout.alignment: Qt.AlignRight
            text: SearchTexts.closeLabel
            onClicked: popup.close()
        }
    }
}
