import QtQuick
import Tokiro

// The difference view arrives with the folder tab; until then the tab says so.
Item {
    required property Model model
    UText {
        anchors.centerIn: parent
        text: "前回との差：準備中"
        color: Theme.secondary
    }
}
