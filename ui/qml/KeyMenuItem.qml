import QtQuick
import QtQuick.Controls.Basic
import Tokiro

// A menu entry with its key shown at the right, in the platform's spelling.
MenuItem {
    id: item
    property string key // the letter used with Ctrl (Command on macOS)

    contentItem: Item {
        implicitWidth: label.implicitWidth + keys.implicitWidth + 32
        implicitHeight: label.implicitHeight
        UText {
            id: label
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            text: item.text
        }
        UText {
            id: keys
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: Qt.platform.os === "osx" ? "⌘" + item.key : "Ctrl+" + item.key
            color: Theme.secondary
        }
    }
}
