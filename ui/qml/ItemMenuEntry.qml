import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// An entry of an item's menu. A refused one is drawn grey and says why under its title; it
// still takes the keys, so that a keyboard user reaches it and a screen reader, which is told
// it is disabled (refused_entry.cpp), reads the reason as its description. Choosing it does
// nothing.
MenuItem {
    id: entry
    property bool available: true
    property string why
    signal chosen()

    // Also what makes Qt Quick list the entry in its menu for a reader.
    Accessible.role: Accessible.MenuItem
    onTriggered: if (available) chosen()

    // No ids inside: the control creates its content item late, and an id would force it early.
    contentItem: ColumnLayout {
        spacing: 1
        UText {
            Layout.fillWidth: true
            text: entry.text
            Accessible.ignored: true
            opacity: entry.available ? 1 : 0.45
            elide: Text.ElideRight
        }
        UText {
            objectName: "entryWhy"
            Layout.fillWidth: true
            visible: !entry.available && entry.why !== ""
            text: visible ? entry.why : ""
            Accessible.ignored: true
            size: 11
            color: Theme.secondary
            wrapMode: Text.Wrap
        }
    }
}
