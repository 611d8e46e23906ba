import QtQuick
import QtQuick.Layouts
import Tokiro

Card {
    id: start
    required property Model model

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 40, 640)
        // Within the card: the list of volumes gives way when they do not all fit.
        height: Math.min(implicitHeight, parent.height - 28)
        spacing: 14

        Icon {
            Layout.alignment: Qt.AlignHCenter
            name: "internaldrive"
            // A 44-point symbol: the glyph at that size is wider than a 44-pixel square holds,
            // and ours fills its square with margins.
            size: 64
            tint: Theme.secondary
        }
        UText {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.startTitle
            size: 20
            weight: Font.DemiBold
        }
        Row {
            Layout.alignment: Qt.AlignHCenter
            spacing: 8
            PillButton {
                id: whole
                text: Texts.wholeDisk
                prominent: true
                onClicked: start.model.startWholeDisk()
            }
            PillButton {
                text: Texts.homeOnly
                onClicked: start.model.startHome()
            }
            PillButton {
                text: Texts.chooseFolderLabel
                // The chooser is modal: it opens once the press has returned, so that a screen
                // reader's Press does not wait on it.
                onClicked: Qt.callLater(start.model.chooseFolder)
            }
            PillButton {
                objectName: "importButton"
                text: Texts.importLabel
                onClicked: Qt.callLater(start.model.chooseImport)
            }
        }
        Volumes {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: implicitHeight
            Layout.minimumHeight: Math.min(implicitHeight, rowHeight)
            appModel: start.model
        }
        PlainButton {
            Layout.alignment: Qt.AlignHCenter
            visible: start.model.history.length > 0
            tint: Theme.accent
            weight: Font.Normal
            text: visible ? Texts.openLastLabel(start.model.history[0]) : ""
            onClicked: start.model.open(start.model.history[0])
        }
        UText {
            Layout.alignment: Qt.AlignHCenter
            Layout.fillWidth: true
            text: Texts.startNote
            size: 11
            color: Theme.secondary
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.15
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: parent.width
            // Kept in place while empty, so a message does not move what is above it.
            opacity: start.model.message !== "" ? 1 : 0
            spacing: 6
            Icon {
                objectName: "startMessageIcon"
                visible: start.model.messageIsError
                Layout.alignment: Qt.AlignTop
                Layout.topMargin: 2
                name: "exclamationmark.circle"
                tint: Theme.orange
                size: 15
            }
            UText {
                objectName: "startMessage"
                Layout.fillWidth: true
                text: start.model.message
                color: Theme.orange
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
            }
        }
    }

    Shortcut {
        sequences: ["Return", "Enter"]
        enabled: start.visible
        onActivated: start.model.startWholeDisk()
    }
}
