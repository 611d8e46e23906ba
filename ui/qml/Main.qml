import QtQuick
import QtQuick.Window
import Tokiro

Window {
    id: window
    required property Model model

    title: Texts.appName
    width: 1120
    height: 780
    minimumWidth: 860
    minimumHeight: 640
    x: Screen.width > width ? (Screen.width - width) / 2 : 0
    y: Screen.height > height ? (Screen.height - height) / 2 : 0
    color: Theme.window
    visible: true
    // Tooltips take the window's palette, which the desktop gives light: in the dark look it
    // takes ours, and the desktop's again in the light one.
    Binding {
        target: window.palette
        property: "toolTipBase"
        value: "#3a3b40"
        when: Theme.dark
    }
    Binding {
        target: window.palette
        property: "toolTipText"
        value: Theme.text
        when: Theme.dark
    }

    MainView {
        anchors.fill: parent
        model: window.model
        window: window
    }
}
