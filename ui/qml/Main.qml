import QtQuick
import QtQuick.Window
import Tokiro

Window {
    id: window
    required property Model model

    title: "ときろ"
    width: 1120
    height: 780
    minimumWidth: 860
    minimumHeight: 640
    x: Screen.width > width ? (Screen.width - width) / 2 : 0
    y: Screen.height > height ? (Screen.height - height) / 2 : 0
    color: Theme.window
    visible: true

    MainView {
        anchors.fill: parent
        model: window.model
        window: window
    }
}
