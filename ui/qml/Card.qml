import QtQuick
import Tokiro

// A rounded panel with its shadow; adds no padding of its own.
Item {
    id: card
    default property alias content: inner.data
    property real radius: 18

    CardItem {
        anchors.fill: parent
        anchors.margins: -margin
        margin: 34
        radius: card.radius
        dark: Theme.dark
    }
    Item {
        id: inner
        anchors.fill: parent
    }
}
