import QtQuick
import Quendrel

// The frame every dialog of the window is built on: a dimming backdrop over the whole window that
// swallows the pointer, a key area that closes the dialog on Escape, and the centred card with its
// shadow, as high as its content but never closer than 20 px to the window's edges. While the
// dialog is open the keyboard stays inside it: it takes the focus when it opens, and Tab moves only
// between its focus targets and the key area itself. It is announced as a dialog named by its title.
Item {
    id: overlay
    property string title: ""
    property real maximumCardWidth: 440
    property real contentHeight: 0
    // The controls that take the keyboard focus, the first of them when the dialog opens; without
    // any the key area takes it.
    property list<Item> focusTargets
    default property alias content: cardContent.data
    readonly property real cardWidth: card.width
    signal escapePressed()

    anchors.fill: parent
    Accessible.role: Accessible.Dialog
    Accessible.name: title

    // Called by the window right after it has created the dialog.
    function takeFocus() {
        if (focusTargets.length > 0) focusTargets[0].forceActiveFocus(Qt.OtherFocusReason)
        else focusKeyArea()
    }

    function focusKeyArea() {
        for (let i = 0; i < focusTargets.length; ++i) focusTargets[i].focus = false
        keyArea.forceActiveFocus(Qt.MouseFocusReason)
    }

    // Steps through the focus targets and the key area, in a ring.
    function moveFocus(forward) {
        let current = focusTargets.length
        for (let i = 0; i < focusTargets.length; ++i) {
            if (focusTargets[i].activeFocus) current = i
        }
        const ring = focusTargets.length + 1
        const next = (current + (forward ? 1 : ring - 1)) % ring
        if (next === focusTargets.length) focusKeyArea()
        else focusTargets[next].forceActiveFocus(forward ? Qt.TabFocusReason : Qt.BacktabFocusReason)
    }

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "#90000000"
    }

    // Takes every press and hover that no control of the dialog takes, beside the card and on it.
    MouseArea {
        objectName: "backdropArea"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: overlay.focusKeyArea()
        onWheel: wheel => wheel.accepted = true
    }

    FocusScope {
        id: keyArea
        objectName: "dialogKeyArea"
        anchors.fill: parent

        Keys.onPressed: event => {
            if (event.key === Qt.Key_Escape) {
                overlay.escapePressed()
                event.accepted = true
            } else if (event.key === Qt.Key_Tab || event.key === Qt.Key_Backtab) {
                overlay.moveFocus(event.key === Qt.Key_Tab && !(event.modifiers & Qt.ShiftModifier))
                event.accepted = true
            }
        }

        SoftShadow {
            anchors.fill: card
            radius: 9
            blur: 28
            color: "#70000000"
        }

        Rectangle {
            id: card
            objectName: "dialogCard"
            width: Math.min(overlay.width - 40, overlay.maximumCardWidth)
            height: Math.min(overlay.contentHeight, overlay.height - 40)
            x: (overlay.width - width) / 2
            y: (overlay.height - height) / 2
            radius: 9
            color: Theme.card
            border.width: 1
            border.color: Theme.popup_border
            clip: true

            Item {
                id: cardContent
                anchors.fill: parent
            }
        }
    }
}
