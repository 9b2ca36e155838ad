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
    // Each ring's spread, corner radius and colour; the rings take their size from this item,
    // their parent.
    readonly property var rings: Array.from({ length: steps }, (_, index) => {
        const spread = shadow.blur * (index + 1) / shadow.steps
        return { spread: spread, radius: shadow.radius + spread,
                 color: Qt.rgba(shadow.color.r, shadow.color.g, shadow.color.b, shadow.color.a / (2 * shadow.steps)) }
    })

    Repeater {
        model: shadow.rings
        Rectangle {
            required property var modelData
            x: -modelData.spread
            y: -modelData.spread
            width: (parent ? parent.width : 0) + 2 * modelData.spread
            height: (parent ? parent.height : 0) + 2 * modelData.spread
            radius: modelData.radius
            color: modelData.color
        }
    }
}
