import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quendrel

// Creates or edits a config set: its name (the window's set_dialog_name, both ways) and, for every
// original of the program, what the set puts in its place. The Default set shows a note instead,
// since it always stands for the originals.
DialogOverlay {
    id: dialog
    objectName: "setDialog"
    title: SettingsWindow.set_dialog_title
    maximumCardWidth: 740
    contentHeight: body.implicitHeight + 40
    focusTargets: [nameField]
    onEscapePressed: SettingsWindow.close_set_dialog()

    readonly property bool english: SettingsWindow.ui_english
    readonly property bool isDefault: SettingsWindow.set_dialog_is_default
    readonly property int rowCount: SettingsWindow.set_dialog_rows.count

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        height: parent.height - 40
        spacing: 14

        DialogHeader {
            Layout.fillWidth: true
            Layout.minimumHeight: 28
            title: dialog.title
            onCloseClicked: SettingsWindow.close_set_dialog()
        }

        ColumnLayout {
            Layout.fillWidth: true
            spacing: 5
            Text {
                textFormat: Text.PlainText
                objectName: "setNameLabel"
                Layout.fillWidth: true
                text: "Name"
                font.pointSize: Theme.pt(12.5)
                font.weight: Font.Medium
                color: Theme.foreground
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
            TextField {
                id: nameField
                objectName: "setNameField"
                Layout.fillWidth: true
                Layout.minimumWidth: 160
                Layout.minimumHeight: 32
                // Tab belongs to the dialog, which keeps the focus inside itself.
                activeFocusOnTab: false
                text: SettingsWindow.set_dialog_name
                // Typed or set by assistive technology, the text is the name.
                onTextChanged: SettingsWindow.set_dialog_name = text
                onAccepted: SettingsWindow.save_set_dialog(text)
                Accessible.name: "Name"
            }
        }

        Loader {
            objectName: "defaultNoteHost"
            Layout.fillWidth: true
            active: dialog.isDefault
            visible: active
            sourceComponent: Text {
                textFormat: Text.PlainText
                objectName: "setDialogDefaultNote"
                width: parent ? parent.width : 0
                wrapMode: Text.WordWrap
                font.pointSize: Theme.pt(12.5)
                color: Theme.muted_foreground
                text: SettingsWindow.ui_english
                      ? "The \u201c" + SettingsWindow.default_set_name + "\u201d set always uses the original files. Only the name can be changed here."
                      : "Das Set \u201e" + SettingsWindow.default_set_name + "\u201c verwendet immer die Originaldateien. Hier lässt sich nur der Name ändern."
                Accessible.role: Accessible.StaticText
                Accessible.name: text
            }
        }

        Loader {
            objectName: "mappingHeaderHost"
            Layout.fillWidth: true
            active: !dialog.isDefault
            visible: active
            sourceComponent: MappingSectionHeader {}
        }

        Loader {
            objectName: "emptyHintHost"
            Layout.fillWidth: true
            active: !dialog.isDefault && dialog.rowCount === 0
            visible: active
            sourceComponent: MutedText {
                objectName: "setDialogEmptyHint"
                font.pointSize: Theme.pt(12.5)
                text: SettingsWindow.ui_english ? "This program has no original files yet (\u201cOriginal files\u201d tab)."
                                     : "Dieses Programm hat noch keine Originaldateien (Reiter \u201eOriginaldateien\u201c)."
            }
        }

        Loader {
            objectName: "mappingListHost"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.minimumWidth: 50
            Layout.minimumHeight: active ? 82 : 0
            Layout.preferredHeight: active ? Math.min(82 * dialog.rowCount, 340) : 0
            active: !dialog.isDefault && dialog.rowCount > 0
            visible: active
            sourceComponent: ScrollingList {
                objectName: "setDialogMappingList"
                model: SettingsWindow.set_dialog_rows
                delegate: SetDialogRow {}
            }
        }

        Divider {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            Layout.minimumHeight: 1
            Layout.maximumHeight: 1
        }

        DialogFooter {
            Layout.fillWidth: true
            onCancelClicked: SettingsWindow.close_set_dialog()
            onSaveClicked: SettingsWindow.save_set_dialog(nameField.text)
        }
    }
}
