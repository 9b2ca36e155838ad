import QtQuick
import QtQuick.Layouts

// One line of text, vertically centred and cut with "…" when it does not fit. In a layout it asks
// for its natural width and gives way down to the width of "…" (or of its text, when shorter); a
// layout shrinks only items that fill, so one that must not grow caps its maximum at naturalWidth.
Text {
    textFormat: Text.PlainText
    id: label
    // Layouts place items at fractions of a pixel; a text given less than its width is cut.
    readonly property real naturalWidth: Math.ceil(implicitWidth)

    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    maximumLineCount: 1
    Layout.minimumWidth: Math.min(naturalWidth, Math.ceil(ellipsis.advanceWidth))
    Layout.preferredWidth: naturalWidth
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TextMetrics {
        id: ellipsis
        font: label.font
        text: "…"
    }
}
