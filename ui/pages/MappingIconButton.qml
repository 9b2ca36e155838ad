import QtQuick
import QtQuick.Layouts
import Quendrel

// The flat 28 px icon button of a file-mapping row: frameless and transparent until hovered, its
// glyph muted until then. A disabled button is faded and inert.
Rectangle {
    id: button
    property string glyph: ""
    property string hint: ""
    signal clicked()

    readonly property bool hovered: area.containsMouse && enabled
    readonly property bool pressed: area.pressed && enabled

    implicitWidth: Math.max(28, icon.implicitWidth + 14)
    implicitHeight: 28
    Layout.minimumWidth: 28
    Layout.preferredWidth: implicitWidth
    Layout.minimumHeight: 28
    Layout.maximumHeight: 28
    Layout.alignment: Qt.AlignVCenter
    opacity: enabled ? 1.0 : 0.4
    radius: 5
    color: pressed ? Theme.pressed_fill : hovered ? Theme.hover_fill : "transparent"
    border.width: hovered ? 1 : 0
    border.color: Theme.hairline

    Accessible.role: Accessible.Button
    Accessible.name: hint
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

    IconGlyph {
        id: icon
        objectName: "buttonGlyph"
        anchors.centerIn: parent
        height: 28
        glyph: button.glyph
        size: 13
        color: button.hovered ? Theme.foreground : Theme.muted_foreground
    }
}
