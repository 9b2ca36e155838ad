import QtQuick
import QtQuick.Layouts
import Quendrel

// One program in the sidebar: its name, a dot and its active set; clicking selects it.
Item {
    id: row
    required property int index
    required property string name
    required property string active_set_name
    required property bool default_active
    readonly property bool selected: index === SettingsWindow.selected_program_index

    implicitHeight: 48
    height: 48

    Rectangle {
        id: background
        objectName: "rowBackground"
        y: 2
        width: row.width
        height: 44
        radius: 6
        color: row.selected ? Theme.alpha(Theme.accent, 0.15) : area.containsMouse ? Theme.hover_fill : "transparent"
        Accessible.role: Accessible.Button
        Accessible.name: row.name
        Accessible.selectable: true
        Accessible.selected: row.selected

        MouseArea {
            id: area
            anchors.fill: parent
            hoverEnabled: true
            cursorShape: Qt.PointingHandCursor
            onClicked: SettingsWindow.select_program(row.index)
        }

        Rectangle {
            objectName: "selectionBar"
            x: 0
            y: row.selected ? 8 : 22
            width: 3
            height: row.selected ? 28 : 0
            radius: 1.5
            color: Theme.accent
        }

        ColumnLayout {
            x: 13
            width: row.width - 23
            anchors.verticalCenter: parent.verticalCenter
            spacing: 1

            Text {
                textFormat: Text.PlainText
                objectName: "programName"
                Layout.fillWidth: true
                text: row.name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Theme.pt(13.5)
                font.weight: row.selected ? Font.DemiBold : Font.Normal
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 5
                Rectangle {
                    objectName: "activeDot"
                    Layout.preferredWidth: 6
                    Layout.preferredHeight: 6
                    Layout.alignment: Qt.AlignVCenter
                    radius: 3
                    color: row.default_active ? Theme.alpha(Theme.foreground, 0.42) : Theme.success
                }
                MutedText {
                    Layout.fillWidth: true
                    text: row.active_set_name
                    font.pointSize: Theme.pt(11.5)
                }
            }
        }
    }
}
