import QtQuick
import Quendrel

// The frame every dialog of the window is built on: a dimming backdrop over the whole window that
// swallows the pointer, a focus scope that closes the dialog on Escape, and the centred card with
// its shadow. The dialog's content goes into the card.
Item {
    id: overlay
    property real maximumCardWidth: 440
    // Name dialogs never grow beyond the window; the About dialog keeps its own height.
    property bool limitCardHeight: true
    property real contentHeight: 0
    default property alias content: cardContent.data
    signal escapePressed()

    anchors.fill: parent

    Rectangle {
        objectName: "backdrop"
        anchors.fill: parent
        color: "#90000000"

        MouseArea {
            objectName: "backdropArea"
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }

        FocusScope {
            id: scope
            anchors.fill: parent
            focus: true
            Keys.onEscapePressed: overlay.escapePressed()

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
                height: overlay.limitCardHeight ? Math.min(overlay.contentHeight, overlay.height - 40)
                                                : overlay.contentHeight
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
}
