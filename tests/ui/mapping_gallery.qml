import QtQuick
import QtQuick.Layouts
import Quendrel

// The file-mapping table, separator and activation bar stacked as the config sets page stacks
// them beside its set list, for the screenshot viewer. Shows the window's current properties.
Rectangle {
    id: gallery
    color: Theme.background

    Rectangle {
        id: column
        x: 244
        y: 12
        width: gallery.width - 256
        height: gallery.height - 24
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.hairline

        ColumnLayout {
            x: 16
            y: 14
            width: column.width - 32
            height: column.height - 28
            spacing: 10

            FileMappingTable {
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
            MappingSeparator {
                visible: !(SettingsWindow.selected_set_active && SettingsWindow.selected_set_is_default)
                Layout.fillWidth: true
            }
            ActivateSetBar {
                visible: !(SettingsWindow.selected_set_active && SettingsWindow.selected_set_is_default)
                Layout.fillWidth: true
            }
        }
    }
}
