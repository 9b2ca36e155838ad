import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quendrel

// Adds or renames a program. Its name field is the window's program_dialog_name, both ways; the
// controller checks the name and closes the dialog.
DialogOverlay {
    id: dialog
    objectName: "programNameDialog"
    title: SettingsWindow.program_dialog_title
    maximumCardWidth: 440
    contentHeight: body.implicitHeight + 40
    focusTargets: [nameField]
    onEscapePressed: SettingsWindow.close_program_dialog()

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
            onCloseClicked: SettingsWindow.close_program_dialog()
        }
        TextField {
            id: nameField
            objectName: "programNameField"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.minimumHeight: 32
            // Tab belongs to the dialog, which keeps the focus inside itself.
            activeFocusOnTab: false
            placeholderText: SettingsWindow.ui_english ? "Program name" : "Name des Programms"
            Accessible.name: placeholderText
            text: SettingsWindow.program_dialog_name
            // Typed or set by assistive technology, the text is the name.
            onTextChanged: SettingsWindow.program_dialog_name = text
            onAccepted: SettingsWindow.save_program_dialog(text)
        }
        DialogFooter {
            Layout.fillWidth: true
            onCancelClicked: SettingsWindow.close_program_dialog()
            onSaveClicked: SettingsWindow.save_program_dialog(nameField.text)
        }
    }
}
