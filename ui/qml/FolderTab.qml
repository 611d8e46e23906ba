import QtQuick
import Tokiro

// The folder view arrives with the ring chart; until then the tab says so.
Item {
    required property Model model
    UText {
        anchors.centerIn: parent
        text: "フォルダで見る：準備中"
        color: Theme.secondary
    }
}
