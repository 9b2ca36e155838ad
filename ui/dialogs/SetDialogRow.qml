import QtQuick
import Quendrel

// One original of the program in the set dialog, with what the set puts in its place and the
// actions for it: open the chosen version, choose one, make a fresh copy of the original, or go
// back to the original. Every action names the row by its index.
Item {
    id: row
    required property int index
    required property string set_folder
    required property string set_file_name
    required property string original_file_name
    required property bool is_folder
    required property bool set_file_missing
    required property bool uses_original

    readonly property bool english: SettingsWindow.ui_english
    readonly property string choose_text: english ? "Choose \u2026" : "Auswählen \u2026"
    readonly property string copy_text: english ? "Copy" : "Kopie"
    readonly property string choose_hint: english ? "Choose an existing version" : "Vorhandene Version auswählen"
    readonly property string copy_hint: english ? "Create a copy of the original next to it and assign it"
                                                : "Kopie des Originals nebenan anlegen und zuordnen"
    readonly property string reset_hint: english ? "Reset to original" : "Auf Original zurücksetzen"
    readonly property string assignment: uses_original
        ? (is_folder ? (english ? "\u2192 Original folder is kept" : "\u2192 Originalordner wird beibehalten")
                     : (english ? "\u2192 Original file is kept" : "\u2192 Originaldatei wird beibehalten"))
        : "\u2192 " + set_file_name + (set_file_missing ? (english ? "  (missing)" : "  (fehlt)") : "")

    objectName: "setDialogRow" + index
    width: ListView.view ? (ListView.view as ScrollingList).rowWidth : 0
    height: 82
    implicitHeight: 82

    Rectangle {
        objectName: "rowCard"
        width: row.width
        height: 74
        radius: 7
        color: Theme.rgba(Theme.dark ? "#1f1f1f" : "#f7f7f7")
        border.width: 1
        border.color: row.set_file_missing ? Theme.danger_strong : Theme.hairline

        IconGlyph {
            objectName: "targetGlyph"
            x: 12
            width: 24
            height: 74
            glyph: row.is_folder ? "\uE8B7" : "\uE8A5"
            size: 18
            color: Theme.muted_foreground
        }

        // The name line, the assignment and the assigned version's folder, centred as one block in
        // all the width the glyph and the buttons leave.
        Column {
            id: middle
            x: 12 + 24 + 10
            y: (74 - height) / 2
            width: Math.max(0, buttons.x - 10 - x)
            spacing: 2

            Item {
                width: middle.width
                height: Math.max(targetName.implicitHeight, folderBadgeHost.active ? 19 : 0)
                Text {
                    textFormat: Text.PlainText
                    id: targetName
                    objectName: "targetName"
                    width: Math.max(0, Math.min(implicitWidth,
                                                parent.width - (folderBadgeHost.active ? folderBadgeHost.width + 6 : 0)))
                    height: parent.height
                    verticalAlignment: Text.AlignVCenter
                    text: row.original_file_name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pointSize: Theme.pt(13.5)
                    font.weight: Font.DemiBold
                    color: Theme.foreground
                    Accessible.role: Accessible.StaticText
                    Accessible.name: text
                }
                Loader {
                    id: folderBadgeHost
                    objectName: "folderBadgeHost"
                    x: targetName.width + 6
                    y: (parent.height - height) / 2
                    active: row.is_folder
                    visible: active
                    sourceComponent: Badge {
                        objectName: "folderBadge"
                        compact: true
                        text: SettingsWindow.ui_english ? "Folder" : "Ordner"
                    }
                }
            }
            Text {
                textFormat: Text.PlainText
                objectName: "assignmentText"
                width: middle.width
                text: row.assignment
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Theme.pt(12.5)
                color: row.uses_original ? Theme.muted_foreground
                     : row.set_file_missing ? Theme.danger : Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MutedText {
                objectName: "assignedFolderText"
                width: middle.width
                visible: !row.uses_original
                text: row.set_folder
                font.pointSize: Theme.pt(11)
            }
        }

        Row {
            id: buttons
            objectName: "rowButtons"
            x: parent.width - 12 - width
            y: (74 - height) / 2
            spacing: 6

            DialogButton {
                objectName: "openVersionButton"
                visible: !row.uses_original && !row.set_file_missing
                look: "plain"
                glyph: "\uE8A7"
                hint: row.english ? "Open assigned version" : "Zugeordnete Version öffnen"
                onClicked: SettingsWindow.open_row_file(row.index)
            }
            DialogButton {
                objectName: "chooseButton"
                text: row.choose_text
                hint: row.choose_hint
                onClicked: SettingsWindow.choose_row_file(row.index)
            }
            DialogButton {
                objectName: "copyButton"
                text: row.copy_text
                hint: row.copy_hint
                onClicked: SettingsWindow.copy_original_for_row(row.index)
            }
            DialogButton {
                objectName: "resetButton"
                look: "plain"
                enabled: !row.uses_original
                text: "Original"
                hint: row.reset_hint
                onClicked: SettingsWindow.reset_row_to_original(row.index)
            }
        }
    }
}
