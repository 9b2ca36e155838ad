import QtQuick
import QtQuick.Layouts
import Quendrel
import "mapping_texts.js" as MappingTexts

// The lower line of a file-mapping card: what the selected set puts in place of the original.
// Either a note that the original stays, or the version's name, badge and folder with the buttons
// to open and reveal it, or, when the version is missing, the button to pick a replacement.
RowLayout {
    id: cell
    objectName: "setVersionCell"
    property int index: -1
    property string set_folder: ""
    property string set_file_name: ""
    property bool is_folder: false
    property bool set_file_missing: false
    property bool uses_original: false
    property bool same_folder: true

    readonly property bool english: SettingsWindow.ui_english
    readonly property bool versionPresent: !uses_original && !set_file_missing
    readonly property bool versionMissing: !uses_original && set_file_missing

    spacing: 8

    IconGlyph {
        objectName: "setVersionArrow"
        Layout.leftMargin: 8
        Layout.minimumWidth: 16
        Layout.maximumWidth: 16
        Layout.fillHeight: true
        glyph: "\uE72A"
        size: 11
        color: cell.versionMissing ? Theme.danger
             : cell.uses_original ? Theme.alpha(Theme.foreground, 0.42)
             : Theme.accent
    }
    MutedText {
        objectName: "originalUnchangedText"
        visible: cell.uses_original
        Layout.fillWidth: true
        Layout.fillHeight: true
        font.pointSize: Theme.pt(12)
        text: cell.is_folder
              ? (cell.english ? "Original folder stays unchanged" : "Originalordner bleibt unverändert")
              : (cell.english ? "Original file stays unchanged" : "Originaldatei bleibt unverändert")
    }
    RowLayout {
        objectName: "setVersionLine"
        visible: !cell.uses_original
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 19
        spacing: 7

        ElidedText {
            objectName: "setVersionNameText"
            Layout.fillWidth: true
            Layout.maximumWidth: naturalWidth
            Layout.fillHeight: true
            text: cell.set_file_name
            font.pointSize: Theme.pt(13.5)
            font.weight: Font.Medium
            color: cell.set_file_missing ? Theme.danger : Theme.foreground
        }
        Item {
            Layout.preferredWidth: badge.implicitWidth
            Layout.minimumHeight: 19
            Layout.preferredHeight: 19
            Layout.fillHeight: true

            Badge {
                id: badge
                objectName: "setVersionBadge"
                y: Math.max(parent.height - 19, 0) / 2
                width: parent.width
                compact: true
                kind: cell.set_file_missing ? 3 : 2
                text: cell.set_file_missing ? MappingTexts.missingBadge(cell.english)
                                            : (cell.english ? "Set version" : "Set-Version")
            }
        }
        // Takes what the name and badge leave, so it gives way before the name does.
        MutedText {
            objectName: "setVersionFolderText"
            visible: !cell.same_folder
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            Layout.fillHeight: true
            text: cell.set_folder
            font.pointSize: Theme.pt(11.5)
        }
        Loader {
            active: cell.same_folder
            visible: active
            Layout.fillWidth: true
            Layout.preferredWidth: 0
            sourceComponent: Item { objectName: "setVersionLineFiller" }
        }
    }
    MappingIconButton {
        objectName: "openSetVersionButton"
        visible: cell.versionPresent
        Layout.minimumWidth: 28
        Layout.preferredHeight: 28
        glyph: "\uE8A7"
        hint: (cell.english ? "Open set version (" : "Set-Version öffnen (")
              + MappingTexts.joinedPath(cell.set_folder, cell.set_file_name) + ")"
        onClicked: SettingsWindow.open_set_version(cell.index)
    }
    MappingIconButton {
        objectName: "showSetVersionButton"
        visible: cell.versionPresent
        Layout.minimumWidth: 28
        Layout.preferredHeight: 28
        glyph: "\uE838"
        hint: cell.english ? "Show set version in file manager" : "Set-Version im Dateimanager anzeigen"
        onClicked: SettingsWindow.show_set_version_in_explorer(cell.index)
    }
    FramedButton {
        objectName: "reassignButton"
        visible: cell.versionMissing
        Layout.preferredHeight: 28
        label: cell.english ? "Reassign …" : "Neu zuordnen …"
        hint: cell.english ? "Pick replacement file or folder" : "Fehlende Datei oder Ordner neu auswählen"
        onClicked: SettingsWindow.reassign_set_version(cell.index)
    }
}
