import QtQuick
import Quendrel
import "glyphs.js" as Glyphs

// One icon, named by its code point (see glyphs.js), centred in its box. Screen readers skip it:
// its code point means nothing to a listener, and the control around it carries the label. An icon
// that stands for something on its own says what in `description`.
Text {
    textFormat: Text.PlainText
    property string glyph: ""
    property real size: 14
    property string description: ""

    text: Glyphs.toMaterial(glyph)
    font.family: Theme.icon_font
    font.pointSize: Theme.pt(size)
    color: Theme.foreground
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
    Accessible.role: Accessible.Graphic
    Accessible.name: description
    Accessible.ignored: description === ""
}
