import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts

// Creates or edits a config set. Its name field is the window's set_dialog_name, both ways.
DialogOverlay {
    id: dialog
    objectName: "setDialog"
    maximumCardWidth: 740
    contentHeight: body.implicitHeight + 40
    onEscapePressed: settingsWindow.close_set_dialog()

    focusTargets: [nameField]

    ColumnLayout {
        id: body
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14

        DialogHeader {
            Layout.fillWidth: true
            title: settingsWindow.set_dialog_title
            onCloseClicked: settingsWindow.close_set_dialog()
        }
        TextField {
            id: nameField
            objectName: "setNameField"
            Layout.fillWidth: true
            Layout.minimumWidth: 160
            Layout.minimumHeight: 32
            // Tab belongs to the dialog, which keeps the focus inside itself.
            activeFocusOnTab: false
            text: settingsWindow.set_dialog_name
            onTextEdited: settingsWindow.set_dialog_name = text
            onAccepted: settingsWindow.save_set_dialog(text)
        }
    }
}
