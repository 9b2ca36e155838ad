import QtQuick
import Quendrel

// One segment of the language choice.
Rectangle {
    id: segment
    property string text: ""
    property string tooltip: ""
    property bool selected: false
    signal clicked()

    radius: 4
    color: selected ? Theme.alpha(Theme.accent, 0.15) : area.containsMouse ? Theme.hover_fill : "transparent"
    border.width: selected ? 1 : 0
    border.color: Theme.accent_strong
    Accessible.role: Accessible.Button
    Accessible.name: text
    Accessible.selectable: true
    Accessible.selected: selected

    Text {
        textFormat: Text.PlainText
        anchors.centerIn: parent
        text: segment.text
        font.pointSize: Theme.pt(11.5)
        font.weight: segment.selected ? Font.DemiBold : Font.Normal
        color: segment.selected ? Theme.foreground : Theme.muted_foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: segment.clicked()
    }

    HoverHintWriter {
        hovered: area.containsMouse && segment.enabled
        hint: segment.tooltip
    }
}
