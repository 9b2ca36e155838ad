import QtQuick
import QtQuick.Layouts
import "../components"

// The selected program's page. For now it shows the program's name and active set; its header,
// tabs and tab pages come with the pages' own work.
Item {
    id: page
    readonly property bool english: settingsWindow.ui_english

    Layout.minimumWidth: 300
    Layout.preferredWidth: 700

    ColumnLayout {
        x: 18
        y: 18
        width: page.width - 36
        spacing: 8

        Text {
            objectName: "programPageName"
            Layout.fillWidth: true
            text: settingsWindow.program_name
            elide: Text.ElideRight
            font.pointSize: theme.pt(20)
            font.weight: Font.DemiBold
            color: theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MutedText {
            Layout.fillWidth: true
            text: settingsWindow.active_set_name
            font.pointSize: theme.pt(12.5)
        }
    }
}
