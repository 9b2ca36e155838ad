import QtQuick
import QtQuick.Layouts
import Quendrel

// The Original files tab: heading and add buttons, the active-set banner while another set than
// the Default set is active, and the card with the list of originals or the hint that there are none.
ColumnLayout {
    id: page
    readonly property bool hasOriginals: SettingsWindow.original_files.count > 0
    function tr(german, english) { return SettingsWindow.ui_english ? english : german }

    spacing: 11

    RowLayout {
        Layout.fillWidth: true
        spacing: 8

        ColumnLayout {
            Layout.fillWidth: true
            Layout.alignment: Qt.AlignTop
            spacing: 0

            Text {
                textFormat: Text.PlainText
                objectName: "originalFilesHeading"
                Layout.fillWidth: true
                text: page.tr("Originaldateien und -ordner", "Original files and folders")
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pointSize: Theme.pt(14)
                font.weight: Font.DemiBold
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            MutedText {
                objectName: "originalFilesExplanation"
                Layout.fillWidth: true
                text: SettingsWindow.ui_english
                      ? "The files and folders \u201C" + SettingsWindow.program_name + "\u201D actually reads."
                      : "Die Dateien und Ordner, die \u201E" + SettingsWindow.program_name + "\u201C tatsächlich liest."
                font.pointSize: Theme.pt(12)
            }
        }
        ActionButton {
            objectName: "addOriginalFileButton"
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: 30
            primary: true
            icon: "\uE710"
            text: page.tr("Datei hinzufügen", "Add file")
            onClicked: SettingsWindow.add_original_file()
        }
        ActionButton {
            objectName: "addOriginalFolderButton"
            Layout.alignment: Qt.AlignTop
            Layout.preferredHeight: 30
            icon: "\uE8B7"
            text: page.tr("Ordner hinzufügen", "Add folder")
            onClicked: SettingsWindow.add_original_folder()
        }
    }

    Loader {
        Layout.fillWidth: true
        active: !SettingsWindow.default_set_active
        visible: active
        sourceComponent: ActiveSetBanner { objectName: "activeSetBanner" }
    }

    Rectangle {
        objectName: "originalFilesCard"
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.minimumHeight: 16 + (page.hasOriginals ? 50 : emptyHint.implicitHeight)
        radius: 8
        color: Theme.card
        border.width: 1
        border.color: Theme.hairline

        Loader {
            id: emptyHint
            x: 8
            y: 8
            width: parent.width - 16
            height: parent.height - 16
            active: !page.hasOriginals
            sourceComponent: OriginalFilesEmptyHint { objectName: "originalFilesEmptyHint" }
        }
        Loader {
            x: 8
            y: 8
            width: parent.width - 16
            height: parent.height - 16
            active: page.hasOriginals
            sourceComponent: OriginalFilesList { objectName: "originalFilesList" }
        }
    }
}
