import QtQuick

// The program's logo: two opposed arrows on a blue tile.
Rectangle {
    implicitWidth: 34
    implicitHeight: 34
    radius: width * 0.22
    color: "#1a73d9"
    Accessible.role: Accessible.Graphic
    Accessible.name: "Quendrel"

    IconGlyph {
        anchors.fill: parent
        glyph: "\uE8AB"
        size: parent.width * 0.72
        color: "#ffffff"
        Accessible.ignored: true
    }
}
