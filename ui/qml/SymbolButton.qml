import QtQuick
import QtQuick.Controls.Basic
import Tokiro

// A borderless symbol button. `available` is its enabled state: the item itself stays enabled
// so that its tooltip still shows over a refused action and can say why.
Item {
    id: root
    property string symbol
    property string tip
    property bool available: true
    property real size: 14
    property color tint: Theme.secondary
    signal clicked()

    implicitWidth: 26
    implicitHeight: 26
    activeFocusOnTab: visible && available
    Keys.onPressed: event => {
        if (event.key === Qt.Key_Space || event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            event.accepted = true
            if (root.available) root.clicked()
        }
    }
    Accessible.role: Accessible.Button
    Accessible.name: tip
    Accessible.focusable: true
    Accessible.ignored: !visible
    Accessible.onPressAction: if (root.available) root.clicked()

    FocusRing {}

    Item {
        anchors.fill: parent
        enabled: root.available
        opacity: enabled ? (tap.pressed ? 0.6 : 1) : 0.35
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.alpha(Theme.text, hover.hovered && root.available ? 0.08 : 0)
        }
        Icon {
            anchors.centerIn: parent
            name: root.symbol
            size: root.size
            tint: root.tint
        }
        TapHandler {
            id: tap
            onTapped: root.clicked()
        }
    }
    HoverHandler { id: hover }
    ToolTip {
        parent: root
        visible: hover.hovered && root.tip !== ""
        text: root.tip
        delay: 500
    }
}
