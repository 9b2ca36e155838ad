import QtQuick
import Quendrel

// One entry of a more-menu popup.
Rectangle {
    id: row
    property string text: ""
    property bool destructive: false
    signal clicked()

    width: 180
    height: 30
    radius: 4
    color: !area.containsMouse ? "transparent" : destructive ? Theme.danger_soft : Theme.hover_fill

    Accessible.role: Accessible.Button
    Accessible.name: text

    Text {
        textFormat: Text.PlainText
        x: 10
        width: row.width - 20
        height: row.height
        text: row.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: Theme.pt(12.5)
        color: row.destructive ? Theme.danger : Theme.foreground
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
