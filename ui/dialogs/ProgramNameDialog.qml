import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Adds or renames a program. Its name field is the window's program_dialog_name, both ways.
DialogOverlay {
    id: dialog
    objectName: "programNameDialog"
    maximumCardWidth: 440
    contentHeight: body.implicitHeight + 40
    onEscapePressed: settingsWindow.close_program_dialog()

    function focusNameField() { nameField.forceActiveFocus() }

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        DialogHeader {
            Layout.fillWidth: true
            title: settingsWindow.program_dialog_title
            onCloseClicked: settingsWindow.close_program_dialog()
        }
        TextField {
            id: nameField
            objectName: "programNameField"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.minimumHeight: 32
            text: settingsWindow.program_dialog_name
            onTextEdited: settingsWindow.program_dialog_name = text
            onAccepted: settingsWindow.save_program_dialog(text)
        }
    }
}
