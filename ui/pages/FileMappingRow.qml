import QtQuick
import QtQuick.Layouts
import Quendrel
import "mapping_texts.js" as MappingTexts

// One original target of the selected program as a card: the original's line with its glyph,
// name, folder, marks and buttons and, unless the Default set is selected, the selected set's
// version of it below a divider. Cards of consecutive rows stand 8 px apart.
Item {
    id: row
    objectName: "fileMappingRow"
    required property int index
    required property string set_folder
    required property string set_file_name
    required property string original_folder
    required property string original_file_name
    required property bool is_folder
    required property bool set_file_missing
    required property bool uses_original
    required property bool same_folder
    required property bool original_missing

    readonly property bool english: SettingsWindow.ui_english
    readonly property string open_original_hint: is_folder
        ? (english ? "Open original folder" : "Originalordner öffnen")
        : (english ? "Open original file (" : "Originaldatei öffnen (")
          + MappingTexts.joinedPath(original_folder, original_file_name) + ")"
    readonly property string show_original_hint: is_folder
        ? (english ? "Show parent folder in file manager" : "Übergeordneten Ordner im Dateimanager zeigen")
        : (english ? "Show original in file manager" : "Original im Dateimanager anzeigen")

    implicitHeight: card.height + 8
    height: implicitHeight

    Rectangle {
        id: card
        objectName: "mappingCard"
        width: row.width
        height: content.implicitHeight + 18
        radius: 7
        color: Theme.dark ? "#1f1f1f" : "#f7f7f7"
        border.width: 1
        border.color: row.set_file_missing || row.original_missing ? Theme.danger_strong : Theme.hairline

        ColumnLayout {
            id: content
            x: 11
            y: 9
            width: row.width - 21
            spacing: 6

            RowLayout {
                objectName: "originalLine"
                Layout.fillWidth: true
                Layout.minimumHeight: 28
                Layout.maximumHeight: 28
                spacing: 8

                IconGlyph {
                    objectName: "originalGlyph"
                    Layout.minimumWidth: 20
                    Layout.maximumWidth: 20
                    Layout.fillHeight: true
                    glyph: row.is_folder ? "\uE8B7" : "\uE8A5"
                    size: 16
                    color: Theme.muted_foreground
                }
                RowLayout {
                    objectName: "originalPathLine"
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    spacing: 7

                    ElidedText {
                        objectName: "originalNameText"
                        Layout.fillWidth: true
                        Layout.maximumWidth: naturalWidth
                        Layout.fillHeight: true
                        text: row.original_file_name
                        font.pointSize: Theme.pt(13.5)
                        font.weight: Font.DemiBold
                        color: row.original_missing ? Theme.danger : Theme.foreground
                    }
                    Loader {
                        active: row.is_folder
                        visible: active
                        Layout.alignment: Qt.AlignVCenter
                        sourceComponent: Badge {
                            objectName: "folderBadge"
                            compact: true
                            text: SettingsWindow.ui_english ? "Folder" : "Ordner"
                        }
                    }
                    Loader {
                        active: row.original_missing
                        visible: active
                        Layout.alignment: Qt.AlignVCenter
                        sourceComponent: Badge {
                            objectName: "missingBadge"
                            compact: true
                            kind: 3
                            text: MappingTexts.missingBadge(SettingsWindow.ui_english)
                        }
                    }
                    // Takes what the name and badges leave, so it gives way before the name does.
                    MutedText {
                        objectName: "originalFolderText"
                        Layout.fillWidth: true
                        Layout.preferredWidth: 0
                        Layout.fillHeight: true
                        text: row.original_folder
                        font.pointSize: Theme.pt(11.5)
                    }
                }
                MappingIconButton {
                    objectName: "openOriginalButton"
                    enabled: !row.original_missing
                    glyph: "\uE8A7"
                    hint: row.open_original_hint
                    onClicked: SettingsWindow.open_mapped_original(row.index)
                }
                MappingIconButton {
                    objectName: "showOriginalButton"
                    enabled: !row.original_missing
                    glyph: "\uE838"
                    hint: row.show_original_hint
                    onClicked: SettingsWindow.show_mapped_original_in_explorer(row.index)
                }
            }
            Loader {
                active: !SettingsWindow.selected_set_is_default
                visible: active
                Layout.fillWidth: true
                Layout.preferredHeight: 1
                sourceComponent: Divider { objectName: "mappingDivider" }
            }
            SetVersionCell {
                visible: !SettingsWindow.selected_set_is_default
                Layout.fillWidth: true
                Layout.preferredHeight: implicitHeight
                index: row.index
                set_folder: row.set_folder
                set_file_name: row.set_file_name
                is_folder: row.is_folder
                set_file_missing: row.set_file_missing
                uses_original: row.uses_original
                same_folder: row.same_folder
            }
        }
    }
}
