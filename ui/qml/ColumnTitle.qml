import QtQuick
import Tokiro

// One column header of the folder list: its title, and an arrow for the way it sorts when it does.
Item {
    id: heading
    required property FolderView view
    required property int column
    // The header's column that the keys single out, and whether the keys are on the header.
    property int keyed: -1
    property bool keysHere: false
    property bool ringHere: false
    property int alignment: Text.AlignLeft
    readonly property bool sorted: heading.view.sortColumn === column
    readonly property string title: Texts.columnTitles[column]
    objectName: "column" + column
    implicitHeight: 24
    Accessible.role: Accessible.ColumnHeader
    Accessible.name: Texts.columnLabel(title, sorted, heading.view.sortDescending)
    Accessible.selectable: true
    Accessible.selected: heading.keysHere && heading.keyed === column
    Accessible.onPressAction: heading.view.sortBy(column)
    Row {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: heading.alignment === Text.AlignLeft ? parent.left : undefined
        anchors.right: heading.alignment === Text.AlignLeft ? undefined : parent.right
        spacing: 3
        UText {
            text: heading.title
            size: 11
            weight: heading.sorted ? Font.DemiBold : Font.Normal
            color: heading.sorted ? Theme.text : Theme.secondary
            Accessible.ignored: true
        }
        Icon {
            anchors.verticalCenter: parent.verticalCenter
            visible: heading.sorted
            name: "chevron.right"
            size: 8
            tint: Theme.secondary
            rotation: heading.view.sortDescending ? 90 : -90
        }
    }
    FocusRing { shown: heading.ringHere && heading.keyed === heading.column; gap: 0 }
    TapHandler { onTapped: heading.view.sortBy(heading.column) }
}
