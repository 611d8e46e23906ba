import QtQuick
import QtQuick.Controls.Basic
import Tokiro

// An entry of an item's menu. `available` is its enabled state: the entry itself stays enabled
// so that its tooltip still shows over a refused action and says why.
MenuItem {
    id: entry
    property bool available: true
    property string why
    signal chosen()

    opacity: available ? 1 : 0.45
    ToolTip.visible: hovered && !available && why !== ""
    ToolTip.text: why
    ToolTip.delay: 300
    // A reader hears the reason too, where the pointer would see it.
    Accessible.description: available ? "" : why
    onTriggered: if (available) chosen()
}
