import QtQuick
import QtQuick.Layouts
import Quendrel

// A tab of the program page: label, optional count pill, accent underline while selected.
Item {
    id: tab
    property string text: ""
    property bool selected: false
    property int count: -1
    signal clicked()

    implicitWidth: content.implicitWidth + 24
    implicitHeight: Math.max(label.implicitHeight, 18)

    Accessible.role: Accessible.PageTab
    Accessible.name: text
    Accessible.selectable: true
    Accessible.selected: selected

    Rectangle {
        anchors.fill: parent
        radius: 5
        color: area.containsMouse && !tab.selected ? Theme.hover_fill : "transparent"
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: tab.clicked()
    }

    Row {
        id: content
        x: 12 + (tab.width - tab.implicitWidth) / 2
        height: 36
        spacing: 7

        Text {
            textFormat: Text.PlainText
            id: label
            objectName: "tabLabel"
            height: 36
            text: tab.text
            verticalAlignment: Text.AlignVCenter
            font.pointSize: Theme.pt(13.5)
            font.weight: tab.selected ? Font.DemiBold : Font.Normal
            color: tab.selected ? Theme.foreground : Theme.muted_foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        Rectangle {
            objectName: "countPill"
            visible: tab.count >= 0
            y: 9
            width: Math.max(number.implicitWidth + 10, 20)
            height: 18
            radius: 9
            color: Theme.hover_fill
            Text {
                textFormat: Text.PlainText
                id: number
                anchors.centerIn: parent
                text: String(tab.count)
                font.pointSize: Theme.pt(11)
                font.weight: Font.DemiBold
                color: Theme.muted_foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }
    }

    Rectangle {
        objectName: "underline"
        x: 10
        y: 33.5
        width: tab.width - 20
        height: 2.5
        radius: 1.5
        color: tab.selected ? Theme.accent : "transparent"
    }
}
