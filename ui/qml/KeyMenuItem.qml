import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// A menu entry with its key shown at the right, in the platform's spelling.
MenuItem {
    id: item
    property string key // the letter used with Ctrl (Command on macOS)
    // A menu entry offers no Press of its own to a screen reader.
    Accessible.onPressAction: triggered()

    // No ids inside: the control creates its content item late, and an id would force it early.
    contentItem: RowLayout {
        spacing: 32
        UText {
            Layout.fillWidth: true
            text: item.text
        }
        UText {
            text: Qt.platform.os === "osx" ? "⌘" + item.key : "Ctrl+" + item.key
            color: Theme.secondary
        }
    }
}
