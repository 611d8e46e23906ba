import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// The ≡ menu's two help windows: the keys and what the program is. Each closes with Escape or
// its button. The item spans the window, so that they are centred on it.
Item {
    id: help
    required property Model model

    function showKeys() { keys.open() }
    function showAbout() { about.open() }

    component HelpDialog: Dialog {
        id: dialog
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 20
        palette.window: Theme.dark ? "#2c2d31" : "#ffffff"
        palette.windowText: Theme.text
        palette.button: Theme.alpha(Theme.text, 0.08)
        palette.buttonText: Theme.text
        footer: Item {
            implicitHeight: closeButton.implicitHeight + 24
            PillButton {
                id: closeButton
                objectName: "helpClose"
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.closeLabel
                prominent: true
                onClicked: dialog.close()
            }
        }
        header: UText {
            text: dialog.title
            size: 15
            weight: Font.DemiBold
            leftPadding: 20
            topPadding: 16
        }
    }

    HelpDialog {
        id: keys
        objectName: "keysDialog"
        title: Texts.keysLabel
        width: Math.min(760, parent.width - 40)
        height: Math.min(implicitHeight, parent.height - 40)
        ScrollView {
            anchors.fill: parent
            contentWidth: availableWidth
            clip: true
            GridLayout {
                width: parent.width
                columns: 3
                columnSpacing: 16
                rowSpacing: 6
                Repeater {
                    model: Texts.keysColumns
                    UText {
                        required property string modelData
                        text: modelData
                        size: 11
                        color: Theme.secondary
                    }
                }
                Repeater {
                    model: Texts.keyLines.length * 3
                    UText {
                        required property int index
                        objectName: "keyCell"
                        readonly property int column: index % 3
                        Layout.fillWidth: column === 2
                        Layout.preferredWidth: column === 2 ? 0 : implicitWidth
                        text: Texts.keyLines[Math.floor(index / 3)][column]
                        weight: column === 0 ? Font.Medium : Font.Normal
                        size: 12
                        wrapMode: column === 2 ? Text.Wrap : Text.NoWrap
                    }
                }
            }
        }
    }

    HelpDialog {
        id: about
        objectName: "aboutDialog"
        title: Texts.aboutLabel
        width: Math.min(480, parent.width - 40)
        ColumnLayout {
            width: parent.width
            spacing: 6
            Repeater {
                model: Texts.aboutLines
                UText {
                    required property string modelData
                    required property int index
                    Layout.fillWidth: true
                    text: modelData
                    size: index === 0 ? 17 : 12
                    weight: index === 0 ? Font.DemiBold : Font.Normal
                    color: index === 0 ? Theme.text : Theme.secondary
                    wrapMode: Text.Wrap
                }
            }
            UText {
                objectName: "aboutRecords"
                Layout.fillWidth: true
                Layout.topMargin: 6
                text: Texts.aboutRecords + help.model.recordsFolder
                size: 12
                wrapMode: Text.WrapAnywhere
            }
        }
    }
}
