import QtQuick

// One entry of a more-menu popup.
Rectangle {
    id: row
    property string text: ""
    property bool destructive: false
    signal clicked()

    width: 180
    height: 30
    radius: 4
    color: !area.containsMouse ? "transparent" : destructive ? theme.danger_soft : theme.hover_fill

    Accessible.role: Accessible.Button
    Accessible.name: text

    Text {
        x: 10
        width: row.width - 20
        height: row.height
        text: row.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: theme.pt(12.5)
        color: row.destructive ? theme.danger : theme.foreground
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: row.clicked()
    }
}
