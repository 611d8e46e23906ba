import QtQuick
import QtQuick.Layouts
import Tokiro

// One of our monochrome symbols, tinted like text.
Image {
    id: icon
    property string name
    property color tint: Theme.text
    property real size: 16

    width: size
    height: size
    // In a layout: the implicit size would be the sharper source's.
    Layout.preferredWidth: size
    Layout.preferredHeight: size
    source: name === "" ? "" : "image://icon/" + name + "/" + tint
    sourceSize.width: Math.ceil(size * 3)
    sourceSize.height: Math.ceil(size * 3)
    smooth: true
    mipmap: true
    fillMode: Image.PreserveAspectFit
}
