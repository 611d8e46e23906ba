import QtQuick
import Tokiro
import QtQuick.Controls.Basic

// A symbol centred on a small circle: the rows' hover actions.
Button {
    id: control
    property string symbol
    property string tip
    // Whether Tab stops here: only the host knows when the button can be seen.
    property bool reachable: false

    width: 24
    height: 24
    padding: 0
    hoverEnabled: true
    focusPolicy: reachable ? Qt.TabFocus : Qt.NoFocus
    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()
    Accessible.name: tip
    Accessible.ignored: !visible
    // What a screen reader's Press calls: the role already offers Press, and a handler of its
    // own would list it twice.
    function accessiblePressAction() { clicked() }

    FocusRing { shown: control.visualFocus }
    opacity: enabled ? (down ? 0.6 : 1) : 0.35
    ToolTip.visible: (hovered || visualFocus) && tip !== ""
    ToolTip.text: tip
    ToolTip.delay: 500

    contentItem: Item {
        Icon {
            anchors.centerIn: parent
            name: control.symbol
            size: 12
            tint: Theme.text
        }
    }
    background: Rectangle {
        radius: 12
        color: Theme.alpha(Theme.text, 0.08)
    }
}
