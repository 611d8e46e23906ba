import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

Card {
    id: scanning
    required property Model model

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12

        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            running: scanning.visible
            implicitWidth: 32
            implicitHeight: 32
            // The text beside it says what it shows.
            Accessible.ignored: true
        }
        UText {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.scanningTitle
        }
        UText {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.scanProgress(scanning.model.scannedCount, scanning.model.scannedBytes)
            color: Theme.secondary
        }
        UText {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: 520
            text: Texts.display(scanning.model.scannedPath)
            size: 11
            color: Theme.secondary
            elide: Text.ElideMiddle
            maximumLineCount: 1
        }
        PillButton {
            Layout.alignment: Qt.AlignHCenter
            text: Texts.cancelLabel
            onClicked: scanning.model.stop()
        }
    }

    Shortcut {
        sequence: "Escape"
        enabled: scanning.visible
        onActivated: scanning.model.stop()
    }
}
