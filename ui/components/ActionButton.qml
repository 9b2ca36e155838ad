import QtQuick
import QtQuick.Layouts
import Quendrel

// The window's push button: accent-filled when primary, else neutral with a hairline frame.
// It takes no keyboard focus; its height is set by its user.
Rectangle {
    id: button
    property string text: ""
    property string icon: ""
    property string tooltip: ""
    property bool primary: false
    signal clicked()

    readonly property bool hovered: area.containsMouse && enabled
    readonly property bool pressed: area.pressed && enabled
    readonly property color contentColor: primary ? Theme.accent_foreground : Theme.strong_foreground
    readonly property int leftInset: text !== "" ? 11 : 8
    readonly property int rightInset: text !== "" ? 12 : 8

    implicitWidth: leftInset + content.implicitWidth + rightInset
    implicitHeight: 30
    Layout.minimumWidth: text === "" ? 30 : 0
    Layout.preferredWidth: implicitWidth
    radius: 5
    border.width: primary ? 0 : 1
    border.color: Theme.hairline
    color: primary ? (pressed ? Theme.alpha(Theme.accent, 0.8) : hovered ? Theme.alpha(Theme.accent, 0.9) : Theme.accent)
                   : (pressed ? Theme.pressed_fill : hovered ? Theme.hover_fill : Theme.control_background)

    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : tooltip
    Accessible.onPressAction: if (enabled) button.clicked()

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    HoverHintWriter {
        hovered: area.containsMouse && button.enabled
        hint: button.tooltip
    }

    Row {
        id: content
        x: button.leftInset + (button.width - button.implicitWidth) / 2
        height: parent.height
        spacing: 6

        IconGlyph {
            objectName: "buttonIcon"
            visible: button.icon !== ""
            glyph: button.icon
            color: button.contentColor
            height: button.height
        }
        Text {
            textFormat: Text.PlainText
            objectName: "buttonLabel"
            visible: button.text !== ""
            text: button.text
            height: button.height
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(12.5)
            font.weight: button.primary ? Font.DemiBold : Font.Normal
            color: button.contentColor
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
