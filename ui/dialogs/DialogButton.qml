import QtQuick
import QtQuick.Layouts
import Quendrel

// The buttons of the dialogs, in three looks: plain (frameless until hovered, its content muted
// until hovered), standard (framed, on the control background) and accent (filled with the accent).
// 28 or 30 px high, with a glyph, a text or both. It takes no keyboard focus; a disabled button is
// faded, inert and writes no hint.
Rectangle {
    id: button
    property string look: "standard"  // "plain", "standard" or "accent"
    property string glyph: ""
    property string text: ""
    property string hint: ""
    property int buttonHeight: 28
    signal clicked()

    readonly property bool hovered: area.containsMouse && enabled
    readonly property bool pressed: area.pressed && enabled
    readonly property bool tall: buttonHeight >= 30
    readonly property int leftPadding: text !== "" ? (tall ? 11 : 8) : (tall ? 8 : 7)
    readonly property int rightPadding: text !== "" ? (tall ? 12 : 9) : (tall ? 8 : 7)
    readonly property color contentColor: look === "accent" ? Theme.accent_foreground
                                        : look === "plain" && !hovered ? Theme.muted_foreground
                                        : Theme.foreground

    // Whole pixels, so that buttons set side by side keep crisp edges.
    implicitWidth: Math.max(text !== "" ? 0 : buttonHeight, Math.ceil(leftPadding + content.implicitWidth + rightPadding))
    implicitHeight: buttonHeight
    Layout.preferredWidth: implicitWidth
    Layout.minimumWidth: text !== "" ? 0 : buttonHeight
    Layout.preferredHeight: buttonHeight
    Layout.minimumHeight: buttonHeight
    Layout.maximumHeight: buttonHeight
    opacity: enabled ? 1.0 : 0.4
    radius: 5
    border.width: look === "standard" || (look === "plain" && hovered) ? 1 : 0
    border.color: Theme.hairline
    color: look === "accent"
           ? (pressed ? Theme.alpha(Theme.accent, 0.8) : hovered ? Theme.alpha(Theme.accent, 0.9) : Theme.accent)
           : pressed ? Theme.pressed_fill
           : hovered ? Theme.hover_fill
           : look === "standard" ? Theme.control_background : "transparent"

    Accessible.role: Accessible.Button
    Accessible.name: text !== "" ? text : hint
    Accessible.onPressAction: if (enabled) button.clicked()

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.clicked()
    }

    HoverHintWriter {
        hovered: button.hovered
        hint: button.hint
    }

    Row {
        id: content
        x: button.leftPadding + (button.width - button.implicitWidth) / 2
        height: button.height
        spacing: 6

        IconGlyph {
            objectName: "buttonGlyph"
            visible: button.glyph !== ""
            glyph: button.glyph
            size: 13
            height: 28
            y: (button.height - height) / 2
            color: button.contentColor
        }
        Text {
            textFormat: Text.PlainText
            objectName: "buttonLabel"
            visible: button.text !== ""
            text: button.text
            height: button.height
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(12.5)
            font.weight: button.look === "accent" ? Font.DemiBold : Font.Normal
            color: button.contentColor
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
