import QtQuick
import Tokiro

// Text in the interface font. `size` is in points.
Text {
    property real size: 13
    property int weight: Font.Normal

    color: Theme.text
    font.family: Theme.fontFamily
    font.pixelSize: size
    font.weight: weight
    textFormat: Text.PlainText
    renderType: Text.QtRendering
    // Texts read as labels; inside a control or a row that names itself, set ignored.
    Accessible.role: Accessible.StaticText
    Accessible.name: text
    Accessible.ignored: !visible || text === ""
}
