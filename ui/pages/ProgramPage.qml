import QtQuick
import QtQuick.Layouts
import Quendrel

// The selected program's page. For now it shows the program's name and active set; its header,
// tabs and tab pages come with the pages' own work.
Item {
    id: page
    readonly property bool english: SettingsWindow.ui_english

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
            text: SettingsWindow.program_name
            elide: Text.ElideRight
            font.pointSize: Theme.pt(20)
            font.weight: Font.DemiBold
            color: Theme.foreground
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
        MutedText {
            Layout.fillWidth: true
            text: SettingsWindow.active_set_name
            font.pointSize: Theme.pt(12.5)
        }
    }
}
