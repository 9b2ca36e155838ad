import QtQuick
import QtQuick.Layouts

// One line of text, vertically centred and cut with "…" when it does not fit. In a layout it asks
// for its natural width and gives way down to the width of "…" (or of its text, when shorter).
Text {
    id: label
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    maximumLineCount: 1
    Layout.minimumWidth: Math.min(implicitWidth, Math.ceil(ellipsis.advanceWidth))
    Accessible.role: Accessible.StaticText
    Accessible.name: text

    TextMetrics {
        id: ellipsis
        font: label.font
        text: "…"
    }
}
