import QtQuick
import Quendrel
import "glyphs.js" as Glyphs

// One icon, named by its code point (see glyphs.js), centred in its box. Assistive technology meets
// it as a text holding that code point.
Text {
    textFormat: Text.PlainText
    property string glyph: ""
    property real size: 14

    text: Glyphs.toMaterial(glyph)
    font.family: Theme.icon_font
    font.pointSize: Theme.pt(size)
    color: Theme.foreground
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.StaticText
    Accessible.name: glyph
}
