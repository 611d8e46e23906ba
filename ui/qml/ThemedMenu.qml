import QtQuick
import QtQuick.Controls.Basic
import Tokiro

// A menu in the window's light or dark look: the style's own colours are light only, so in the
// dark our entries' light text stood on a white popup.
Menu {
    palette.window: Theme.dark ? "#2c2d31" : "#ffffff"
    palette.windowText: Theme.text
    palette.light: Theme.alpha(Theme.text, 0.08) // the entry under the pointer
    palette.midlight: Theme.alpha(Theme.text, 0.14) // the entry pressed
    palette.dark: Theme.alpha(Theme.text, 0.18) // the popup's edge
    palette.mid: Theme.alpha(Theme.text, 0.14) // separators
}
