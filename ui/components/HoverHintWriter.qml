import QtQml
import Quendrel

// Publishes a control's help text into the status bar while the pointer is over the control.
// Leaving clears the text only when it is still this control's, so moving straight from one control
// to the next ends with the next one's text whichever notice comes first. A control that is disabled
// or destroyed while the pointer is on it gives its text up the same way.
QtObject {
    property bool hovered: false
    property string hint: ""

    function release() {
        if (hint !== "" && HoverHint && HoverHint.text === hint)
            HoverHint.text = ""
    }

    onHoveredChanged: {
        if (hint === "")
            return
        if (hovered)
            HoverHint.text = hint
        else
            release()
    }
    Component.onDestruction: if (hovered) release()
}
