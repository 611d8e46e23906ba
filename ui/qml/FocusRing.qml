import QtQuick
import Tokiro

// The keyboard focus, drawn as the desktop draws it: an accent outline just outside the control.
// Put it inside the control; `shown` says when (a control's visualFocus, an item's activeFocus).
Rectangle {
    objectName: "focusRing"
    property bool shown: parent ? parent.activeFocus : false
    property real gap: 2

    anchors.fill: parent
    anchors.margins: -gap
    radius: parent ? Math.min(parent.height / 2 + gap, 12) : 0
    visible: shown
    color: "transparent"
    border.width: 2
    border.color: Theme.accent
    z: 10
}
