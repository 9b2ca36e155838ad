import QtQuick

// One line of secondary text, cut with an ellipsis when it does not fit.
ElidedText {
    color: theme.muted_foreground
}
