import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Adds or renames a program. Its name field is the window's program_dialog_name, both ways; the
// controller checks the name and closes the dialog.
DialogOverlay {
    id: dialog
    objectName: "programNameDialog"
    maximumCardWidth: 440
    contentHeight: body.implicitHeight + 40
    focusTargets: [nameField]
    onEscapePressed: settingsWindow.close_program_dialog()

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
            title: settingsWindow.program_dialog_title
            onCloseClicked: settingsWindow.close_program_dialog()
        }
        TextField {
            id: nameField
            objectName: "programNameField"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.minimumHeight: 32
            // Tab belongs to the dialog, which keeps the focus inside itself.
            activeFocusOnTab: false
            placeholderText: settingsWindow.ui_english ? "Program name" : "Name des Programms"
            text: settingsWindow.program_dialog_name
            onTextEdited: settingsWindow.program_dialog_name = text
            onAccepted: settingsWindow.save_program_dialog(text)
        }
        DialogFooter {
            Layout.fillWidth: true
            onCancelClicked: settingsWindow.close_program_dialog()
            onSaveClicked: settingsWindow.save_program_dialog(nameField.text)
        }
    }
}
