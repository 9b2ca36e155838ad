import QtQuick
import QtQuick.Controls.Basic
import Quendrel

// A 30 px square button that opens a popup list of actions and reports the chosen entry's index
// after the popup has closed.
Rectangle {
    id: button
    property var entries: []
    property int destructive_index: -1
    property string tooltip: ""
    signal activated(int index)

    implicitWidth: 30
    implicitHeight: 30
    width: 30
    height: 30
    radius: 5
    border.width: 1
    border.color: Theme.hairline
    color: area.pressed ? Theme.pressed_fill : area.containsMouse ? Theme.hover_fill : Theme.control_background

    function openPopup() {
        popup.close()
        popup.open()
    }

    Accessible.role: Accessible.Button
    Accessible.name: tooltip
    Accessible.onPressAction: openPopup()

    IconGlyph {
        anchors.centerIn: parent
        height: 30
        glyph: "\uE712"
        color: Theme.strong_foreground
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.openPopup()
    }

    HoverHintWriter {
        hovered: area.containsMouse && button.enabled
        hint: button.tooltip
    }

    Popup {
        id: popup
        objectName: "moreMenuPopup"
        // Holds the keyboard while open, so that Escape closes it.
        focus: true
        x: -160
        y: 34
        width: 190
        height: 10 + 30 * button.entries.length
        padding: 5
        background: Item {
            SoftShadow {
                anchors.fill: parent
                radius: 7
                blur: 16
                color: "#55000000"
            }
            Rectangle {
                anchors.fill: parent
                radius: 7
                color: Theme.card
                border.width: 1
                border.color: Theme.popup_border
            }
        }
        contentItem: Column {
            Repeater {
                model: button.entries.map((text, index) => ({ text: text,
                                                              destructive: index === button.destructive_index }))
                // The entries report their clicks here, where the popup and the button are known.
                onItemAdded: (index, item) => (item as MenuEntryRow).clicked.connect(() => {
                    popup.close()
                    button.activated(index)
                })
                MenuEntryRow {
                    required property var modelData
                    text: modelData.text
                    destructive: modelData.destructive
                }
            }
        }
    }

    // Assistive technology meets the open popup as a dialog, named after the button it belongs to. The
    // dialog is the popup's own item, which holds the entries.
    Binding {
        target: popup.contentItem ? popup.contentItem.parent : null
        property: "Accessible.name"
        value: button.tooltip
    }
}
