import QtQuick
import Quendrel

// Names the UI toolkit the window is built with: the toolkit's green mark and one line of text.
// It takes the presses on it, so that they do not move the keyboard focus.
Item {
    id: badge
    readonly property string label: SettingsWindow.ui_english ? "Built with Qt" : "Erstellt mit Qt"

    objectName: "toolkitBadge"
    implicitWidth: row.implicitWidth
    implicitHeight: row.implicitHeight
    Accessible.role: Accessible.StaticText
    Accessible.name: label

    Row {
        id: row
        spacing: 8

        Rectangle {
            width: 30
            height: 22
            radius: 4
            color: "#41cd52"
            Text {
                textFormat: Text.PlainText
                anchors.centerIn: parent
                text: "Qt"
                font.pointSize: Theme.pt(12.5)
                font.weight: Font.Bold
                color: "#ffffff"
                Accessible.ignored: true
            }
        }
        Text {
            textFormat: Text.PlainText
            height: 22
            verticalAlignment: Text.AlignVCenter
            text: badge.label
            font.pointSize: Theme.pt(12)
            color: Theme.foreground
            Accessible.ignored: true
        }
    }

    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
    }
}
