import QtQuick
import QtQuick.Layouts
import Quendrel

// The 28 px button of the program page's tabs: framed and filled (normal) or frameless until
// hovered (danger), icon-only or with a label. A disabled button is faded and inert.
Rectangle {
    id: button
    property string glyph: ""
    property string label: ""
    property string hint: ""
    property bool danger: false
    signal clicked()

    readonly property bool hovered: area.containsMouse && enabled
    readonly property bool pressed: area.pressed && enabled
    readonly property int leftPadding: label !== "" ? 8 : 7
    readonly property int rightPadding: label !== "" ? 9 : 7

    implicitWidth: Math.max(label !== "" ? 0 : 28, leftPadding + content.implicitWidth + rightPadding)
    implicitHeight: 28
    Layout.minimumWidth: label !== "" ? 0 : 28
    Layout.preferredWidth: implicitWidth
    Layout.minimumHeight: 28
    Layout.maximumHeight: 28
    opacity: enabled ? 1.0 : 0.4
    radius: 5
    border.width: danger ? (hovered ? 1 : 0) : 1
    border.color: danger ? Theme.danger_strong : Theme.hairline
    color: danger ? (hovered ? Theme.danger_soft : pressed ? Theme.pressed_fill : "transparent")
                  : (pressed ? Theme.pressed_fill : hovered ? Theme.hover_fill : Theme.control_background)

    Accessible.role: Accessible.Button
    Accessible.name: label !== "" ? label : hint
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
        hint: button.hint
    }

    Row {
        id: content
        x: button.leftPadding + (button.width - button.implicitWidth) / 2
        height: 28
        spacing: 6

        IconGlyph {
            visible: button.glyph !== ""
            glyph: button.glyph
            size: 13
            height: 28
            color: button.danger ? (button.hovered ? Theme.danger : Theme.muted_foreground) : Theme.foreground
        }
        Text {
            textFormat: Text.PlainText
            visible: button.label !== ""
            text: button.label
            height: 28
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(12.5)
            color: Theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
