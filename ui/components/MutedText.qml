import QtQuick
import Quendrel

// One line of secondary text, cut with an ellipsis when it does not fit.
Text {
    color: Theme.muted_foreground
    verticalAlignment: Text.AlignVCenter
    elide: Text.ElideRight
    maximumLineCount: 1
    Accessible.role: Accessible.StaticText
    Accessible.name: text
}
