import QtQuick
import QtQuick.Layouts
import Quendrel

// One original file or folder: kind, name with its state badges, parent folder, and the buttons
// that open, reveal or remove it. The buttons report the row's index.
Item {
    id: row
    objectName: "originalFileRow"
    required property int index
    required property string folder
    required property string file_name
    required property string replaced_by
    required property bool exists
    required property bool is_folder
    readonly property bool showsOriginalActive: replaced_by === "" && !SettingsWindow.default_set_active && exists
    function tr(german, english) { return SettingsWindow.ui_english ? english : german }

    implicitHeight: card.height + 6
    height: implicitHeight

    Rectangle {
        id: card
        objectName: "originalRowCard"
        width: row.width
        height: content.implicitHeight + 18
        radius: 6
        color: Theme.dark ? "#1f1f1f" : "#f7f7f7"
        border.width: 1
        border.color: row.exists ? Theme.hairline : Theme.danger_strong

        RowLayout {
            id: content
            x: 12
            y: 9
            width: card.width - 22
            height: card.height - 18
            spacing: 10

            IconGlyph {
                objectName: "originalKindGlyph"
                Layout.preferredWidth: 24
                Layout.fillHeight: true
                glyph: row.is_folder ? "\uE8B7" : "\uE8A5"
                size: 18
                color: Theme.muted_foreground
            }
            ColumnLayout {
                Layout.fillWidth: true
                Layout.alignment: Qt.AlignVCenter
                spacing: 2

                RowLayout {
                    Layout.fillWidth: true
                    spacing: 7

                    Text {
                        textFormat: Text.PlainText
                        id: name
                        objectName: "originalFileName"
                        Layout.fillWidth: true
                        Layout.preferredWidth: Math.ceil(implicitWidth)
                        Layout.maximumWidth: Math.ceil(implicitWidth)
                        Layout.minimumWidth: Math.min(implicitWidth, ellipsis.advanceWidth)
                        Layout.alignment: Qt.AlignVCenter
                        text: row.file_name
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pointSize: Theme.pt(13.5)
                        font.weight: Font.DemiBold
                        color: row.exists ? Theme.foreground : Theme.danger
                        Accessible.role: Accessible.StaticText
                        Accessible.name: text

                        TextMetrics {
                            id: ellipsis
                            font: name.font
                            text: "…"
                        }
                    }
                    Loader {
                        Layout.alignment: Qt.AlignVCenter
                        active: row.is_folder
                        visible: active
                        sourceComponent: Badge {
                            objectName: "folderBadge"
                            compact: true
                            text: SettingsWindow.ui_english ? "Folder" : "Ordner"
                        }
                    }
                    Loader {
                        Layout.alignment: Qt.AlignVCenter
                        active: !row.exists
                        visible: active
                        sourceComponent: Badge {
                            objectName: "missingBadge"
                            compact: true
                            kind: 3
                            text: SettingsWindow.ui_english ? "Missing" : "Fehlt"
                        }
                    }
                    Badge {
                        objectName: "replacedByBadge"
                        Layout.alignment: Qt.AlignVCenter
                        visible: row.replaced_by !== ""
                        compact: true
                        kind: 2
                        text: "\u2190 " + row.replaced_by
                    }
                    Loader {
                        Layout.alignment: Qt.AlignVCenter
                        active: row.showsOriginalActive
                        visible: active
                        sourceComponent: Badge {
                            objectName: "originalActiveBadge"
                            compact: true
                            text: SettingsWindow.ui_english ? "Original active" : "Original aktiv"
                        }
                    }
                    Item {
                        Layout.fillWidth: true
                    }
                }
                MutedText {
                    objectName: "originalFolder"
                    Layout.fillWidth: true
                    text: row.folder
                    font.pointSize: Theme.pt(11.5)
                }
            }
            Row {
                Layout.alignment: Qt.AlignVCenter
                spacing: 5

                FramedButton {
                    objectName: "openOriginalButton"
                    enabled: row.exists
                    glyph: "\uE8A7"
                    label: row.tr("Öffnen", "Open")
                    hint: row.tr("Aktuelle Live-Datei öffnen", "Open current live file")
                    onClicked: SettingsWindow.open_original_file(row.index)
                }
                FramedButton {
                    objectName: "revealOriginalButton"
                    enabled: row.exists
                    glyph: "\uE838"
                    hint: row.is_folder ? row.tr("Übergeordneten Ordner im Dateimanager zeigen", "Show parent folder in file manager")
                                        : row.tr("Im Dateimanager anzeigen", "Show in file manager")
                    onClicked: SettingsWindow.show_original_in_explorer(row.index)
                }
                FramedButton {
                    objectName: "removeOriginalButton"
                    danger: true
                    glyph: "\uE74D"
                    hint: row.tr("Aus Programm entfernen (Datei bleibt erhalten)", "Remove from program (file stays on disk)")
                    onClicked: SettingsWindow.remove_original_file(row.index)
                }
            }
        }
    }
}
