import QtQuick
import Tokiro
import QtQuick.Controls.Basic

// A borderless text button (title actions, breadcrumbs, links).
Button {
    id: control
    property color tint: Theme.text
    property real size: 13
    property int weight: Font.Medium

    leftPadding: 0
    rightPadding: 0
    topPadding: 0
    bottomPadding: 0
    flat: true
    opacity: enabled ? (down ? 0.6 : 1) : 0.4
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

    FocusRing { shown: control.visualFocus; gap: 3 }

    contentItem: UText {
        Accessible.ignored: true
        text: control.text
        size: control.size
        weight: control.weight
        color: control.tint
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Item {}
}
