import QtQuick
import Quendrel

// One line of secondary text, cut with an ellipsis when it does not fit.
ElidedText {
    color: Theme.muted_foreground
}
