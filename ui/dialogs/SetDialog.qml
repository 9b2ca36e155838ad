import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Quendrel

// Creates or edits a config set. Its name field is the window's set_dialog_name, both ways.
DialogOverlay {
    id: dialog
    objectName: "setDialog"
    maximumCardWidth: 740
    contentHeight: body.implicitHeight + 40
    onEscapePressed: SettingsWindow.close_set_dialog()

    function focusNameField() { nameField.forceActiveFocus() }

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        DialogHeader {
            Layout.fillWidth: true
            title: SettingsWindow.set_dialog_title
            onCloseClicked: SettingsWindow.close_set_dialog()
        }
        TextField {
            id: nameField
            objectName: "setNameField"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.minimumHeight: 32
            text: SettingsWindow.set_dialog_name
            onTextEdited: SettingsWindow.set_dialog_name = text
            onAccepted: SettingsWindow.save_set_dialog(text)
        }
    }
}
