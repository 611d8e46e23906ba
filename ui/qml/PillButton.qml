import QtQuick
import Tokiro
import QtQuick.Controls.Basic

// A capsule button; `prominent` fills it with the accent colour.
Button {
    id: control
    property bool prominent: false

    implicitHeight: 28
    leftPadding: 14
    rightPadding: 14
    topPadding: 0
    bottomPadding: 0
    opacity: enabled ? 1 : 0.4
    focusPolicy: Qt.TabFocus

    // Return and Enter press the focused button too (a Shortcut for Return elsewhere would
    // otherwise take them first).
    Keys.onShortcutOverride: event => event.accepted = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.ignored: !visible
    // What a screen reader's Press calls: the role already offers Press, and a handler of its
    // own would list it twice.
    function accessiblePressAction() { clicked() }

    FocusRing { shown: control.visualFocus }

    contentItem: UText {
        Accessible.ignored: true
        text: control.text
        size: 13
        weight: Font.Medium
        color: control.prominent ? "white" : Theme.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
    background: Rectangle {
        implicitHeight: 28
        radius: height / 2
        color: control.prominent ? Theme.alpha(Theme.accent, control.down ? 0.8 : 1)
                                 : Theme.alpha(Theme.text, control.down ? 0.14 : 0.08)
    }
}
