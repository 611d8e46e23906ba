import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Tokiro

// The folder list's column headers: a click sorts by a column, again the other way round. One
// stop for Tab; Left and Right move between the headers, Enter or Space sorts by the one shown.
Control {
    id: header
    required property FolderView view
    // Widths of the row's columns after the name and size, and of its hover buttons.
    property real filesWidth: 64
    property real changedWidth: 84
    property real buttonsWidth: 54
    property int keyed: view.sortColumn

    focusPolicy: Qt.TabFocus
    padding: 0
    implicitHeight: 24
    Accessible.role: Accessible.List
    Accessible.name: Texts.columnsName
    Keys.onLeftPressed: keyed = Math.max(0, keyed - 1)
    Keys.onRightPressed: keyed = Math.min(3, keyed + 1)
    Keys.onReturnPressed: view.sortBy(keyed)
    Keys.onEnterPressed: view.sortBy(keyed)
    Keys.onSpacePressed: view.sortBy(keyed)
    onActiveFocusChanged: if (!activeFocus) keyed = view.sortColumn

    // As NodeRow lays out its row: padded 10, the icon's 18 and 10 before the name, 8 between.
    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 10 + 28
        anchors.rightMargin: 10
        spacing: 8
        ColumnTitle { view: header.view; keyed: header.keyed; keysHere: header.activeFocus; ringHere: header.visualFocus; column: 0; Layout.fillWidth: true }
        ColumnTitle { view: header.view; keyed: header.keyed; keysHere: header.activeFocus; ringHere: header.visualFocus; column: 1; alignment: Text.AlignRight; Layout.preferredWidth: implicitWidth + 60 }
        ColumnTitle { view: header.view; keyed: header.keyed; keysHere: header.activeFocus; ringHere: header.visualFocus; column: 2; alignment: Text.AlignRight; Layout.preferredWidth: header.filesWidth }
        ColumnTitle { view: header.view; keyed: header.keyed; keysHere: header.activeFocus; ringHere: header.visualFocus; column: 3; alignment: Text.AlignRight; Layout.preferredWidth: header.changedWidth }
        Item { Layout.preferredWidth: header.buttonsWidth }
    }
}
