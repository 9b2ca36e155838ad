import QtQml
import Quendrel

// Publishes a control's help text into the status bar while the pointer is over the control.
// Leaving clears the text only when it is still this control's, so moving straight from one control
// to the next ends with the next one's text whichever notice comes first. A control that is disabled
// or destroyed while the pointer is on it gives its text up the same way; a hint that changes while
// shown (another language) replaces the shown one.
QtObject {
    property bool hovered: false
    property string hint: ""
    // What this writer last put into the hover hint, while it is there.
    property string shown: ""

    function release() {
        if (shown !== "" && HoverHint && HoverHint.text === shown)
            HoverHint.text = ""
        shown = ""
    }

    function publish() {
        HoverHint.text = hint
        shown = hint
    }

    onHoveredChanged: {
        if (hint === "")
            return
        if (hovered)
            publish()
        else
            release()
    }
    onHintChanged: {
        if (hovered && shown !== "" && HoverHint.text === shown) {
            if (hint === "") release()
            else publish()
        }
    }
    Component.onDestruction: release()
}
