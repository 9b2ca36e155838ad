import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quendrel

// Adds or renames a program. Its name field is the window's program_dialog_name, both ways.
DialogOverlay {
    id: dialog
    objectName: "programNameDialog"
    maximumCardWidth: 440
    contentHeight: body.implicitHeight + 40
    onEscapePressed: SettingsWindow.close_program_dialog()

    function focusNameField() { nameField.forceActiveFocus() }

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        DialogHeader {
            Layout.fillWidth: true
            title: SettingsWindow.program_dialog_title
            onCloseClicked: SettingsWindow.close_program_dialog()
        }
        TextField {
            id: nameField
            objectName: "programNameField"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.minimumHeight: 32
            text: SettingsWindow.program_dialog_name
            onTextEdited: SettingsWindow.program_dialog_name = text
            onAccepted: SettingsWindow.save_program_dialog(text)
        }
    }
}
