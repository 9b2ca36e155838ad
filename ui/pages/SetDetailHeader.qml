import QtQuick
import QtQuick.Layouts
import Quendrel

// The selected set's name and state, with Edit and the menu to duplicate or delete it.
RowLayout {
    id: header
    function tr(german, english) { return SettingsWindow.ui_english ? english : german }

    spacing: 8

    Text {
        textFormat: Text.PlainText
        id: heading
        objectName: "selectedSetName"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: Math.ceil(implicitWidth)
        Layout.maximumWidth: Math.ceil(implicitWidth)
        Layout.minimumWidth: Math.min(implicitWidth, ellipsis.advanceWidth)
        text: SettingsWindow.selected_set_name
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
        maximumLineCount: 1
        font.pointSize: Theme.pt(20)
        font.weight: Font.DemiBold
        color: Theme.foreground
        Accessible.role: Accessible.StaticText
        Accessible.name: text

        TextMetrics {
            id: ellipsis
            font: heading.font
            text: "…"
        }
    }
    Badge {
        objectName: "setStateBadge"
        Layout.alignment: Qt.AlignVCenter
        kind: SettingsWindow.selected_set_active ? 1 : 0
        text: SettingsWindow.selected_set_active ? header.tr("Aktiv", "Active") : header.tr("Nicht aktiv", "Inactive")
    }
    Item {
        Layout.fillWidth: true
    }
    FramedButton {
        objectName: "editSetButton"
        Layout.alignment: Qt.AlignTop
        glyph: "\uE70F"
        label: header.tr("Bearbeiten", "Edit")
        onClicked: SettingsWindow.edit_set()
    }
    MoreMenuButton {
        objectName: "setActionsMenu"
        Layout.alignment: Qt.AlignTop
        entries: SettingsWindow.selected_set_is_default
                 ? [header.tr("Set duplizieren", "Duplicate set")]
                 : [header.tr("Set duplizieren", "Duplicate set"), header.tr("Set löschen", "Delete set")]
        destructive_index: SettingsWindow.selected_set_is_default ? -1 : 1
        tooltip: header.tr("Set duplizieren oder löschen", "Duplicate or delete set")
        onActivated: index => SettingsWindow.set_menu_action(index)
    }
}
