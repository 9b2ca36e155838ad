import QtQuick
import QtQuick.Layouts
import Quendrel

// The Config sets tab: the program's sets on the left; on the right the selected set's header,
// its hotkey and how it maps the program's originals, with the activation bar at the foot.
RowLayout {
    id: page
    function tr(german, english) { return SettingsWindow.ui_english ? english : german }

    spacing: 12

    Rectangle {
        objectName: "setListColumn"
        Layout.preferredWidth: 232
        Layout.minimumWidth: 232
        Layout.maximumWidth: 232
        Layout.fillHeight: true
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.hairline

        ColumnLayout {
            anchors.fill: parent
            spacing: 0

            RowLayout {
                objectName: "setListHeader"
                Layout.fillWidth: true
                Layout.preferredHeight: 48
                Layout.fillHeight: false
                Layout.leftMargin: 12
                Layout.rightMargin: 10
                spacing: 0

                Text {
                    textFormat: Text.PlainText
                    objectName: "setListTitle"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.topMargin: 10
                    Layout.bottomMargin: 10
                    text: page.tr("Configsets", "Config sets")
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(13.5)
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                FramedButton {
                    objectName: "newSetButton"
                    glyph: "\uE710"
                    label: page.tr("Neu", "New")
                    hint: page.tr("Neues Configset anlegen", "Create new config set")
                    onClicked: SettingsWindow.new_set()
                }
            }
            Divider {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
            }
            ConfigSetList {
                objectName: "configSetList"
            }
        }
    }

    Rectangle {
        objectName: "setDetailColumn"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumWidth: 32 + 260
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.hairline

        ColumnLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.topMargin: 14
            anchors.bottomMargin: 14
            spacing: 10

            SetDetailHeader {
                objectName: "setDetailHeader"
                Layout.fillWidth: true
                Layout.fillHeight: false
            }
            HotkeyEditor {
                objectName: "hotkeyEditor"
                Layout.fillWidth: true
            }
            RowLayout {
                objectName: "mappingHeading"
                Layout.fillWidth: true
                Layout.fillHeight: false
                spacing: 8

                Text {
                    textFormat: Text.PlainText
                    objectName: "mappingHeadingText"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    text: page.tr("Dateizuordnung", "File mapping")
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(13.5)
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                MutedText {
                    objectName: "mappingSummary"
                    Layout.fillHeight: true
                    text: SettingsWindow.mapping_summary
                    font.pointSize: Theme.pt(12)
                }
            }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredHeight: 0
                active: SettingsWindow.mapping_rows.count === 0
                visible: active
                sourceComponent: MappingEmptyHint { objectName: "mappingEmptyHint" }
            }
            Loader {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumWidth: 50
                Layout.minimumHeight: 50
                Layout.preferredHeight: 0
                active: SettingsWindow.mapping_rows.count > 0
                visible: active
                sourceComponent: FileMappingTable { objectName: "fileMappingTable" }
            }
            Loader {
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                Layout.minimumHeight: 1
                Layout.maximumHeight: 1
                active: !(SettingsWindow.selected_set_active && SettingsWindow.selected_set_is_default)
                visible: active
                sourceComponent: MappingSeparator { objectName: "mappingSeparator" }
            }
            Loader {
                Layout.fillWidth: true
                active: !(SettingsWindow.selected_set_active && SettingsWindow.selected_set_is_default)
                visible: active
                sourceComponent: ActivateSetBar { objectName: "activateSetBar" }
            }
        }
    }
}
