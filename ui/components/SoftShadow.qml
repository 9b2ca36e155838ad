import QtQuick

// A blurred shadow without offset around a rounded rectangle, drawn as a stack of translucent
// rings so that it renders on every scene graph backend: half the colour at the edge, fading out
// over the blur distance.
Item {
    id: shadow
    property real radius: 0
    property real blur: 16
    property color color: "#55000000"
    readonly property int steps: 10

    Repeater {
        model: shadow.steps
        Rectangle {
            readonly property real spread: shadow.blur * (index + 1) / shadow.steps
            x: -spread
            y: -spread
            width: shadow.width + 2 * spread
            height: shadow.height + 2 * spread
            radius: shadow.radius + spread
            color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a / (2 * shadow.steps))
        }
    }
}
