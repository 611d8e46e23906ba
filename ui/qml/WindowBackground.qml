import QtQuick
import Tokiro

// The window's own colour behind every card (no translucent material on Linux).
Rectangle {
    color: Theme.window
}
