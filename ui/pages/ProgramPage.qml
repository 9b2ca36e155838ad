import QtQuick
import QtQuick.Layouts
import Quendrel

// The selected program's page: its name, active set and actions, the two tabs and the current
// tab's page. Switching tabs destroys the old page and builds the new one from the window.
Item {
    id: page
    function tr(german, english) { return SettingsWindow.ui_english ? english : german }

    Layout.minimumWidth: 36 + 232 + 12 + 300
    Layout.preferredWidth: 36 + 232 + 12 + 500

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 18
        anchors.rightMargin: 18
        anchors.topMargin: 14
        anchors.bottomMargin: 12
        spacing: 11

        RowLayout {
            objectName: "programHeader"
            Layout.fillWidth: true
            Layout.minimumHeight: 30
            spacing: 10

            Text {
                textFormat: Text.PlainText
                id: programName
                objectName: "programPageName"
                Layout.fillWidth: true
                Layout.preferredWidth: Math.ceil(implicitWidth)
                Layout.maximumWidth: Math.ceil(implicitWidth)
                Layout.minimumWidth: Math.min(implicitWidth, ellipsis.advanceWidth)
                Layout.alignment: Qt.AlignVCenter
                text: SettingsWindow.program_name
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Theme.pt(22)
                font.weight: Font.DemiBold
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text

                TextMetrics {
                    id: ellipsis
                    font: programName.font
                    text: "…"
                }
            }
            Badge {
                objectName: "programActiveSetBadge"
                Layout.alignment: Qt.AlignVCenter
                icon: "\uE73E"
                kind: SettingsWindow.default_set_active ? 0 : 1
                text: page.tr("Aktiv: ", "Active: ") + SettingsWindow.active_set_name
            }
            Item {
                Layout.fillWidth: true
            }
            MoreMenuButton {
                objectName: "programActionsMenu"
                Layout.alignment: Qt.AlignVCenter
                entries: [page.tr("Umbenennen", "Rename"), page.tr("Programm löschen", "Delete program")]
                destructive_index: 1
                tooltip: page.tr("Programm umbenennen oder löschen", "Rename or delete program")
                onActivated: index => SettingsWindow.program_menu_action(index)
            }
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 0

            Row {
                Layout.preferredHeight: 36
                spacing: 4

                PageTabButton {
                    objectName: "configSetsTab"
                    height: 36
                    text: page.tr("Configsets", "Config sets")
                    count: SettingsWindow.config_sets.count
                    selected: SettingsWindow.program_tab === 0
                    onClicked: SettingsWindow.program_tab = 0
                }
                PageTabButton {
                    objectName: "originalFilesTab"
                    height: 36
                    text: page.tr("Originaldateien", "Original files")
                    count: SettingsWindow.original_files.count
                    selected: SettingsWindow.program_tab === 1
                    onClicked: SettingsWindow.program_tab = 1
                }
            }
            Divider {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
            }
        }

        Loader {
            objectName: "tabPageHost"
            Layout.fillWidth: true
            Layout.fillHeight: true
            sourceComponent: SettingsWindow.program_tab === 0 ? configSetsPage
                           : SettingsWindow.program_tab === 1 ? originalFilesPage
                           : null
        }
    }

    Component {
        id: configSetsPage
        ConfigSetsPage { objectName: "configSetsPage" }
    }
    Component {
        id: originalFilesPage
        OriginalFilesPage { objectName: "originalFilesPage" }
    }
}
